// Display scaling. Pixel sizes of the program are written for 96 DPI and
// scaled to the DPI of the window; the settings file keeps 96-DPI units, so
// it moves between screens unchanged.
#pragma once

#include <windows.h>

constexpr int kBaseDpi = 96;

// value * dpi / 96, rounded half away from zero.
int ScaleToDpi(int value, int dpi);

// Pixels at dpi back to 96-DPI units, rounded half away from zero; a value
// other than 0 stays other than 0 (a column 1 pixel wide is still shown).
int ScaleFromDpi(int value, int dpi);

// value at fromDpi rescaled to toDpi, with the same rounding; 0 stays 0 and
// nothing else becomes 0.
int RescaleForDpi(int value, int fromDpi, int toDpi);

// Stored column widths outside 0 .. kMaxStoredColumnWidth - 1 are not
// applied to the list.
constexpr int kMaxStoredColumnWidth = 2000;
// A stored width too large: the column counts as shown where there is no
// list (export), but the list keeps its width.
constexpr int kUnusedColumnWidth = 0x7FFF;

// The width in pixels at dpi of a stored column width (96-DPI units); a
// negative one unchanged, one too large kUnusedColumnWidth.
int ColumnPixelsFromStored(int stored, int dpi);

// The size among sizes (count of them) nearest to wanted; of two equally
// near the larger one. wanted when count is 0.
int NearestImageSize(int wanted, const int* sizes, int count);

// ---- Run-time look-ups (Windows 10 functions bound by name) -----------------

// The DPI of the screen as a whole: GetDpiForSystem, else the screen's
// LOGPIXELSY; 96 when neither answers.
int SystemDpi();

// The DPI of a window (GetDpiForWindow), else SystemDpi().
int WindowDpi(HWND window);

// A font of the system at dpi: the icon-title font (the list's own) or the
// status-bar font of the non-client metrics. Through
// SystemParametersInfoForDpi, else the system DPI's font rescaled.
enum class SystemFontKind { IconTitle, Status };
bool SystemFontForDpi(SystemFontKind kind, int dpi, LOGFONTW* font);
