/*
 * Pure helpers behind the main window: they format bounded status, progress, fleet and title
 * strings, choose where the HTML report goes, stack the child windows and recolour toolbar
 * bitmaps. Each string formatter uses the same truncation idiom: _snwprintf is given one slot less
 * than the buffer and returns a negative count when output is cut, so the terminator index is
 * clamped to the last slot. No state lives in the file; ReportFilePathFor is the one function that
 * asks the file system.
 */
#include "app/window/main_window_rules.h"

#include <stdio.h>
#include <wchar.h>

#include "resources/resource.h"
#include "settings/app_settings.h"
#include "settings/language_file.h"
#include "util/dpi.h"
#include "util/strings.h"


namespace {

// Appended by ComposeReportFilePath; its length is part of the MAX_PATH check there.
const wchar_t kReportFileName[] = L"report.html";

// printf into a fixed buffer of kStatusTextChars, always terminated.
void FormatBounded(wchar_t* out, const wchar_t* format, int value)
{
    // Writing at most kStatusTextChars - 1 characters keeps the last slot for the terminator; a
    // null format yields an empty string.
    const int written = _snwprintf(out, kStatusTextChars - 1, format ? format : L"", value);
    // _snwprintf does not terminate output it had to cut and returns -1 then, so the terminator
    // goes at index 255 in that case, else right after the written characters.
    out[(written < 0 || written > kStatusTextChars - 1) ? kStatusTextChars - 1 : written] = L'\0';
}

} // namespace

// Each piece is at most 255 characters, and wcscat adds no bound of its own, so out must hold
// kStatusBarChars for all four pieces. Example: rows 12, atRisk 0, missing 2, selected 3 gives the
// items, missing and selected pieces, with no risk piece.
void FormatStatusText(const wchar_t* itemsFormat, const wchar_t* selectedFormat, int rows, int selected,
                      wchar_t* out, const wchar_t* riskFormat, int atRisk, const wchar_t* missingFormat,
                      int missing)
{
    FormatBounded(out, itemsFormat, rows);
    wchar_t piece[kStatusTextChars];
    if (atRisk >= 1) {
        FormatBounded(piece, riskFormat, atRisk);
        wcscat(out, piece);
    }
    if (missing >= 1) {
        FormatBounded(piece, missingFormat, missing);
        wcscat(out, piece);
    }
    // A zero or negative selection leaves the selection piece out; when present it is always the
    // last one appended.
    if (selected < 1)
        return;
    FormatBounded(piece, selectedFormat, selected);
    wcscat(out, piece);
}

// Same truncation rule as FormatBounded, with two integers in the order read, then found.
void FormatScanProgress(const wchar_t* format, int read, int found, wchar_t* out)
{
    const int written = _snwprintf(out, kStatusTextChars - 1, format ? format : L"", read, found);
    out[(written < 0 || written > kStatusTextChars - 1) ? kStatusTextChars - 1 : written] = L'\0';
}

// FindPartNoCase must report position 0, so a product name found further in, or not found, is
// refused, as is null text.
bool IsAcceptedTitle(const wchar_t* text)
{
    return text && FindPartNoCase(text, kProductName) == 0;
}

// Commas plus one, so "a,b,c" gives 3; an empty list still gives 1, and doubled or trailing commas
// each add one.
int CountListedComputers(const DataSource& source)
{
    if (!source.IsSeveral())
        return 0;
    int count = 1;
    for (const wchar_t* at = source.computerList; *at; ++at)
        count += *at == L',';
    return count;
}

// Only several-computer and remote sources get a suffix; a local source copies the bare product
// name. size must be at least 1, since size - 1 is both the count and the terminator index.
void ComposeWindowTitle(const DataSource& source, wchar_t* out, int size)
{
    int written = -1;
    if (source.IsSeveral()) {
        const int computers = CountListedComputers(source);
        wchar_t count[kStatusTextChars];
        // The singular string is used only for exactly one computer; 12 picks the plural format,
        // which FormatBounded fills with 12.
        FormatBounded(count, Text(computers == 1 ? IDS_TITLE_ONE_COMPUTER : IDS_TITLE_COMPUTERS), computers);
        written = _snwprintf(out, static_cast<size_t>(size - 1), L"%s - %s", kProductName, count);
    } else if (source.IsRemote()) {
        written = _snwprintf(out, static_cast<size_t>(size - 1), L"%s - %s", kProductName, source.computerName);
    } else {
        CopyBounded(out, kProductName, size);
        return;
    }
    // Same clamp as FormatBounded, measured against size instead of kStatusTextChars.
    out[(written < 0 || written > size - 1) ? size - 1 : written] = L'\0';
}

void ComposeReportFilePath(const wchar_t* folder, wchar_t* out)
{
    // Emptied first so the early return leaves an empty, terminated path.
    out[0] = L'\0';
    const size_t length = wcslen(folder);
    // The +1 reserves the backslash that may be added. A 247-character folder gives 259 and passes
    // (259 characters plus terminator fill MAX_PATH); 248 reaches 260 and yields an empty path.
    if (length + wcslen(kReportFileName) + 1 >= MAX_PATH)
        return;
    wcscpy(out, folder);
    // An empty folder still gets the backslash, giving \report.html.
    if (length == 0 || folder[length - 1] != L'\\')
        wcscat(out, L"\\");
    wcscat(out, kReportFileName);
}

void ReportFilePathFor(const wchar_t* programFolder, wchar_t* out)
{
    // A local copy lets GetTempPathW overwrite the folder in place when the program's folder is
    // not usable.
    wchar_t folder[MAX_PATH + 1];
    CopyBounded(folder, programFolder, MAX_PATH + 1);
    const DWORD attributes = GetFileAttributesW(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) {
        const DWORD length = GetTempPathW(MAX_PATH, folder);
        // GetTempPathW returns 0 on failure and a count at least the buffer size when the path
        // does not fit; both leave the folder empty, so the result becomes \report.html.
        if (length == 0 || length >= MAX_PATH)
            folder[0] = L'\0';
    }
    ComposeReportFilePath(folder, out);
}

// Toolbar, pane, computers pane, splitter and list are stacked top to bottom, each window height
// with 1 added. Example: height 600, toolbar 28, status 22, pane 0, computers 500, splitter 5
// gives tb 29, sb 23, room 548; 500 is within 538, so it stays; the list starts at 534 and is 43
// high.
ChildLayout ComputeChildLayout(int width, int height, int toolbarHeight, int statusHeight, int paneHeight,
                               int computersHeight, int splitterHeight)
{
    const int tb = toolbarHeight + 1;
    const int sb = statusHeight + 1;
    ChildLayout layout;
    layout.toolbar = {0, 0, width, tb};
    layout.pane = {0, tb, width, paneHeight};
    const int below = tb + paneHeight;
    const int room = height - below - sb;
    // The computers pane shrinks so the list keeps one splitter height: room 100 with splitter 5
    // caps it at 90, leaving the list 5; it never goes below 0.
    if (computersHeight > 0 && computersHeight > room - 2 * splitterHeight)
        computersHeight = room - 2 * splitterHeight > 0 ? room - 2 * splitterHeight : 0;
    // A zero or negative computers height hides the splitter too, so the list starts right below
    // the pane.
    if (computersHeight <= 0)
        splitterHeight = computersHeight = 0;
    layout.computers = {0, below, width, computersHeight};
    layout.splitter = {0, below + computersHeight, width, splitterHeight};
    const int listTop = below + computersHeight + splitterHeight;
    layout.list = {0, listTop, width, height - listTop - sb};
    // Only a size is given; the status bar's position is left to the caller.
    layout.statusBar = {width, sb};
    return layout;
}

int FleetStatusFormat(bool reading, int failed)
{
    if (failed > 0)
        return reading ? IDS_FLEET_READING_FAILED : IDS_FLEET_DONE_FAILED;
    return reading ? IDS_FLEET_READING : IDS_FLEET_DONE;
}

void FormatFleetStatus(const wchar_t* format, bool reading, int done, int total, int read, int failed, wchar_t* out)
{
    wchar_t first[16], second[16], third[16];
    // The formats take %s, so the numbers become strings first; 16 characters hold any int with
    // its sign. Reading shows done and total, otherwise total and read.
    _snwprintf(first, 16, L"%d", reading ? done : total);
    _snwprintf(second, 16, L"%d", reading ? total : read);
    _snwprintf(third, 16, L"%d", failed);
    const int written = _snwprintf(out, kStatusTextChars - 1, format ? format : L"", first, second, third);
    out[(written < 0 || written > kStatusTextChars - 1) ? kStatusTextChars - 1 : written] = L'\0';
}

int QuickFilterPaneHeight(bool useQuickFilter, bool paneExists, int groupBoxBottom, int dpi)
{
    if (!useQuickFilter)
        return 0;
    return paneExists ? groupBoxBottom + ScaleToDpi(6, dpi) : ScaleToDpi(220, dpi);
}

BYTE DisabledGrey(BYTE red, BYTE green, BYTE blue)
{
    const int sum = red + green + blue;
    // Adding 4 before dividing by 8 rounds half up: black gives 128 and white (765) gives 128 + 96
    // = 224, so disabled pixels stay light.
    return static_cast<BYTE>(128 + (sum + 4) / 8);
}

void RecolorToolbarPixels(BYTE* pixels, int width, int height, int stride, bool bottomUp, COLORREF face,
                          bool disabled)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    // The mask colour is the picture's top-left pixel; in a bottom-up bitmap that is the first
    // pixel of the last row in memory. Bytes are read as blue, green, red.
    const BYTE* topLeft = pixels + (bottomUp ? static_cast<size_t>(height - 1) * stride : 0);
    const BYTE maskBlue = topLeft[0], maskGreen = topLeft[1], maskRed = topLeft[2];
    const BYTE faceRed = GetRValue(face), faceGreen = GetGValue(face), faceBlue = GetBValue(face);
    // Rows are walked in memory order; orientation matters only for finding the mask pixel.
    for (int y = 0; y < height; ++y) {
        BYTE* row = pixels + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            BYTE* p = row + 3 * x;
            if (p[0] == maskBlue && p[1] == maskGreen && p[2] == maskRed) {
                p[0] = faceBlue;
                p[1] = faceGreen;
                p[2] = faceRed;
            } else if (disabled) {
                // DisabledGrey takes red, green, blue, so the BGR bytes are passed in reverse.
                const BYTE grey = DisabledGrey(p[2], p[1], p[0]);
                p[0] = p[1] = p[2] = grey;
            }
        }
    }
}
