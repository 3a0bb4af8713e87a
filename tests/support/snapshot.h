// Pictures of windows as the display shows them, saved as 24-bit BMP files
// (tools/screenshot-dialogs and tools/screenshot-views).
#pragma once

#include <windows.h>

#include <string>

// Saves the area of source as a BMP file; false when it cannot.
bool SaveBitmap(const std::wstring& path, HDC source, int x, int y, int width, int height);
// Saves what the screen shows of a window, frame included.
bool SaveWindowBitmap(HWND window, const std::wstring& path);
