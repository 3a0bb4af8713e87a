// Window centring.
#pragma once

#include <windows.h>

// The rectangle a window is centred in: origin and size.
struct CenterArea {
    int left;
    int top;
    int width;
    int height;
};

// The area of a parent window rectangle: its top-left corner, with width and
// height counted inclusively (right - left + 1, bottom - top + 1).
CenterArea ParentCenterArea(const RECT& parent);

// The new top-left corner of a window of the given rectangle centred in area:
// area origin + (area size - window size - 1) / 2, truncated toward zero, and
// never negative.
POINT CenteredPosition(const CenterArea& area, const RECT& window);

// Centres window on its parent when onParent is set and it has one, otherwise
// on the full-screen area, keeping its size, and repaints it.
void CenterWindow(HWND window, bool onParent);
