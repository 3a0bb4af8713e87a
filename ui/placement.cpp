/*
 * Checks, stores and restores window placements. A restore is applied only when the stored
 * rectangle passes the plausibility check against the primary screen size.
 */
#include "ui/placement.h"

bool IsPlausiblePlacement(const WINDOWPLACEMENT& placement, int screenWidth, int screenHeight)
{
    const RECT& r = placement.rcNormalPosition;
    // On a 1920-pixel-wide screen, a rectangle with left 1910 fails because 1930 is not below
    // 1920.
    return r.right - r.left > 20 && r.bottom - r.top > 20 && r.right > 5 && r.top >= -10 &&
           r.left + 20 < screenWidth && r.top + 20 < screenHeight && placement.showCmd != 0;
}

void SaveWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    if (!window || !placement || !IsWindow(window))
        return;
    placement->length = sizeof(WINDOWPLACEMENT);
    if (!GetWindowPlacement(window, placement))
        return;
    // A nonzero command keeps a later IsPlausiblePlacement call from rejecting the stored
    // placement.
    if (placement->showCmd == 0)
        placement->showCmd = SW_SHOWNORMAL;
}

void RestoreWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    if (!window || !placement || !IsWindow(window) || placement->length == 0)
        return;
    if (!IsPlausiblePlacement(*placement, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)))
        return;
    const UINT stored = placement->showCmd;
    placement->length = sizeof(WINDOWPLACEMENT);
    // The command is swapped only for this call and put back afterwards, so the caller's record
    // keeps what was saved.
    placement->showCmd = SW_SHOWDEFAULT;
    SetWindowPlacement(window, placement);
    placement->showCmd = stored;
}
