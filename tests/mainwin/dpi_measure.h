// What display scaling changes in the main window, measured through its
// controls: for the DPI tests and their driver.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class MainWindow;

struct WindowMeasures {
    int dpi = 0;            // the window's own idea
    int windowDpi = 0;      // the system's answer for the window
    int awareness = -1;     // of the thread: 0 unaware, 1 system, 2 per monitor; -1 unknown
    int perMonitorV2 = -1;  // 1 when the thread's context is per-monitor v2
    int rowHeight = 0;      // first row (0 without rows)
    int rowImage = 0;       // size of the list's small images
    int headerHeight = 0;
    int buttonWidth = 0;
    int buttonHeight = 0;
    int toolbarImage = 0;   // size of the toolbar's disabled images
    int toolbarHeight = 0;
    int statusHeight = 0;
    int statusEdges[2] = {};
    int fontHeight = 0;     // cell height of the list's font
    int textWidth = 0;      // a sample text in the list's font
    int paneHeight = 0;     // 0 while the quick filter is off
    RECT window = {};
    std::vector<int> columns;
};

WindowMeasures MeasureWindow(MainWindow& window);

// One "key=value" line per measure, columns comma-separated.
std::string FormatMeasures(const WindowMeasures& measures);
