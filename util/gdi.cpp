/*
 * Builds a bold font and a BI_RGB bitmap header from plain arguments, leaving all other fields
 * zero.
 */
#include "util/gdi.h"

#include "util/strings.h"

HFONT CreateBoldFont(const wchar_t* face, int height, bool underline)
{
    LOGFONTW font = {};
    font.lfHeight = height;
    font.lfWeight = FW_BOLD;
    font.lfItalic = FALSE;
    font.lfUnderline = underline ? TRUE : FALSE;
    font.lfCharSet = DEFAULT_CHARSET;
    // A longer face name is cut to LF_FACESIZE - 1 characters.
    CopyBounded(font.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

BITMAPINFO RgbBitmapInfo(int width, int height, WORD bitCount, bool bottomUp)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height marks a top-down bitmap.
    info.bmiHeader.biHeight = bottomUp ? height : -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}
