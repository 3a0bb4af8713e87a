/*
 * Centres a window, keeping its size, on its parent's rectangle or else on the screen's
 * full-screen area: CenterWindow picks the area and CenteredPosition computes the corner.
 */
#include "util/window_layout.h"

CenterArea ParentCenterArea(const RECT& parent)
{
    return {parent.left, parent.top, parent.right - parent.left + 1, parent.bottom - parent.top + 1};
}

POINT CenteredPosition(const CenterArea& area, const RECT& window)
{
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // For an area at left 0 that is 1920 wide and a window 800 wide: (1920 - 800 - 1) / 2 = 559; a
    // window wider than its area gives a negative corner, clamped to 0 below.
    POINT origin = {area.left + (area.width - width - 1) / 2, area.top + (area.height - height - 1) / 2};
    if (origin.x < 0)
        origin.x = 0;
    if (origin.y < 0)
        origin.y = 0;
    return origin;
}

namespace {

CenterArea ScreenCenterArea()
{
    CenterArea area = {0, 0, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)};
    // A zero size falls back to the screen's resolution; without a device context the area stays
    // zero and the window lands at 0, 0.
    if (area.width != 0 && area.height != 0)
        return area;
    HDC screen = GetDC(nullptr);
    if (screen) {
        area.width = GetDeviceCaps(screen, HORZRES);
        area.height = GetDeviceCaps(screen, VERTRES);
        ReleaseDC(nullptr, screen);
    }
    return area;
}

} // namespace

void CenterWindow(HWND window, bool onParent)
{
    RECT own;
    if (!window || !GetWindowRect(window, &own))
        return;
    HWND parent = onParent ? GetParent(window) : nullptr;
    RECT parentRect;
    CenterArea area;
    if (parent && GetWindowRect(parent, &parentRect))
        area = ParentCenterArea(parentRect);
    else
        area = ScreenCenterArea();
    const POINT origin = CenteredPosition(area, own);
    MoveWindow(window, origin.x, origin.y, own.right - own.left, own.bottom - own.top, TRUE);
}
