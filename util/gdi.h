// Font creation.
#pragma once

#include <windows.h>

// A bold (weight 700), non-italic font of the given face and height in the
// default character set; the caller deletes it (see FontHandle in
// util/handles.h). Null when the font cannot be created.
HFONT CreateBoldFont(const wchar_t* face, int height, bool underline);
