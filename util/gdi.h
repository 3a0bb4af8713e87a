// Font creation and bitmap headers.
#pragma once

#include <windows.h>

// A bold (weight 700), non-italic font of the given face and height in the
// default character set; the caller deletes it (see FontHandle in
// util/handles.h). Null when the font cannot be created.
HFONT CreateBoldFont(const wchar_t* face, int height, bool underline);

// The header of a device-independent RGB bitmap of width x height pixels
// and bitCount bits each; top-down (rows from the top) unless bottomUp.
BITMAPINFO RgbBitmapInfo(int width, int height, WORD bitCount, bool bottomUp = false);
