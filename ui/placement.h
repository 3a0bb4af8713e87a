// Remembered window positions of dialogs (the properties window).
#pragma once

#include <windows.h>

// Whether a stored placement is worth applying on a screen of the given
// size: its normal rectangle is wider and taller than 20 pixels, its right
// edge lies beyond x = 5, its top at or below y = -10, at least 20 pixels of
// its top-left corner are on the screen, and it has a show command.
bool IsPlausiblePlacement(const WINDOWPLACEMENT& placement, int screenWidth, int screenHeight);

// Reads the placement of window (when it exists) into *placement; a show
// command of 0 becomes SW_SHOWNORMAL.
void SaveWindowPlacement(HWND window, WINDOWPLACEMENT* placement);

// Applies a stored placement to window when the window exists, the
// placement was ever stored (length not 0) and it is plausible on the
// primary screen. The stored show command is kept; the window is shown with
// SW_SHOWDEFAULT.
void RestoreWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
