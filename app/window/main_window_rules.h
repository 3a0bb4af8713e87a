// The decisions of the main window that need no window: status-bar text,
// title rule, report file path, child layout, toolbar image colours and the
// quick filter's pause rule.
#pragma once

#include <windows.h>

#include "util/product.h"

struct DataSource;

// Characters of each status-bar string (255 plus the terminator).
constexpr int kStatusTextChars = 256;

// "%d item(s)" filled with rows, followed by ", %d at risk" when a row is
// at risk, ", %d required channels missing" when the loaded baseline
// requires channels the list lacks, and ", %d Selected" when at least one
// row is selected. Each piece is cut at 255 characters; out holds
// 4 * 255 + 1 characters (kStatusBarChars).
constexpr int kStatusBarChars = 4 * (kStatusTextChars - 1) + 1;
void FormatStatusText(const wchar_t* itemsFormat, const wchar_t* selectedFormat, int rows, int selected,
                      wchar_t* out, const wchar_t* riskFormat = nullptr, int atRisk = 0,
                      const wchar_t* missingFormat = nullptr, int missing = 0);

// A scan's progress, "... %d of %d" filled with the channels read and found,
// cut at 255 characters; out as for FormatStatusText.
void FormatScanProgress(const wchar_t* format, int read, int found, wchar_t* out);

// Whether a new window title may replace the current one: it must begin
// with the product name, A-Z folded.
bool IsAcceptedTitle(const wchar_t* text);

// Characters of the window title (1023 plus the terminator).
constexpr int kTitleChars = 1024;

// The product name, or "%s - %s" with the remote computer's name or, for
// several computers, their number ("12 computers", translated).
void ComposeWindowTitle(const DataSource& source, wchar_t* out, int size = kTitleChars);

// The computers of a several-computers source (its names joined by commas);
// 0 for any other source.
int CountListedComputers(const DataSource& source);

// The HTML report file in folder: folder, a backslash unless it ends with
// one, "report.html". Empty when folder + "report.html" + 1 reaches
// MAX_PATH characters. out holds MAX_PATH characters.
void ComposeReportFilePath(const wchar_t* folder, wchar_t* out);

// The report file beside the program, or in the temporary-files folder when
// the program's folder is read-only or cannot be examined.
void ReportFilePathFor(const wchar_t* programFolder, wchar_t* out);

// Where the four children of the main window go, for a client area of
// width x height.
struct ChildLayout {
    RECT toolbar;    // left, top, width, height
    RECT pane;
    RECT computers;  // the computers pane, 0 high while hidden
    RECT splitter;   // the bar between it and the list, 0 high while hidden
    RECT list;
    SIZE statusBar;  // resized only, never moved
};

// toolbarHeight and statusHeight are window heights, paneHeight the pane's
// height (0 while the quick filter is off), computersHeight the computers
// pane's (0 while hidden) and splitterHeight the bar's below it. The list
// keeps at least splitterHeight of its own: the computers pane gives way.
ChildLayout ComputeChildLayout(int width, int height, int toolbarHeight, int statusHeight, int paneHeight,
                               int computersHeight = 0, int splitterHeight = 0);

// The string number of a list of several computers' status: "Read %s of %s
// computers" while they are read, "%s computers, %s read" once none is, each
// with ", %s failed" when one failed.
int FleetStatusFormat(bool reading, int failed);
// format (FleetStatusFormat's) filled: while reading with done and total,
// else with total and read; then failed. out holds kStatusTextChars characters.
void FormatFleetStatus(const wchar_t* format, bool reading, int done, int total, int read, int failed, wchar_t* out);

// Height of the quick-filter pane: the bottom of its group box + 6, or 220
// when there is no pane, in pixels at 96 DPI scaled to dpi; 0 while the
// quick filter is off.
int QuickFilterPaneHeight(bool useQuickFilter, bool paneExists, int groupBoxBottom, int dpi = 96);

// The grey of a disabled toolbar pixel: 128 + (r + g + b) / 8 rounded
// half up.
BYTE DisabledGrey(BYTE red, BYTE green, BYTE blue);

// Recolours the toolbar strip in place: pixels of the top-left pixel's
// colour become face (0x00BBGGRR); with disabled, every other pixel becomes
// DisabledGrey. Pixels are 24-bit BGR rows of stride bytes; bottomUp says
// that the first row in memory is the bottom row of the picture.
void RecolorToolbarPixels(BYTE* pixels, int width, int height, int stride, bool bottomUp, COLORREF face,
                          bool disabled);

// The quick filter waits for a pause in typing longer than this.
constexpr DWORD kQuickFilterPauseMs = 500;
constexpr UINT kQuickFilterTimerMs = 100;

// Whether a pending change is due at tick now; ticks wrap.
inline bool IsQuickFilterDue(bool pending, DWORD lastChange, DWORD now)
{
    return pending && static_cast<DWORD>(now - lastChange) > kQuickFilterPauseMs;
}
