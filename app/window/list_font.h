// The channel list's font: the one chosen in Options (its height stored for
// 96 DPI), or the system's icon-title font for the window's DPI, or the
// list's own at the system DPI.
#pragma once

#include <windows.h>

#include "util/handles.h"

class ListFont {
public:
    // Gives list the font for stored (no face: the default) at dpi; the
    // font set before is deleted once the list uses the new one.
    void Apply(HWND list, const LOGFONTW& stored, int dpi);

private:
    FontHandle font_;
};
