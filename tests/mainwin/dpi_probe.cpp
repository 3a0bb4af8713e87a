// Driver of tests/mainwin/dpi_e2e.py: the real main window at the display
// scaling of the Wine prefix it runs in, measured through its controls.
//   dpi_probe [/quickfilter] [/width COLUMN PIXELS]... [PROGRAM SWITCHES]
// Shows the window on the channels of the stand-in's state, optionally with
// the quick filter on and columns set to the given widths, prints the
// measures of dpi_measure.h and the column table's default widths on
// standard output and closes the window, which
// saves the settings file beside this program. Exit code 3: no window.
#include <windows.h>
#include <commctrl.h>

#include <stdio.h>
#include <wchar.h>

#include <string>

#include "dpi_measure.h"
#include "resources/resource.h"
#include "ui/common_controls.h"
#include "tests/support/window_harness.h"

int wmain(int argc, wchar_t** argv)
{
    if (!InitCommonControlClasses())
        return 1;
    bool quickFilter = false;
    std::wstring switches;
    struct Width {
        int column;
        int pixels;
    } widths[64];
    int widthCount = 0;
    for (int i = 1; i < argc; ++i) {
        if (wcscmp(argv[i], L"/quickfilter") == 0) {
            quickFilter = true;
        } else if (wcscmp(argv[i], L"/width") == 0 && i + 2 < argc && widthCount < 64) {
            widths[widthCount++] = {_wtoi(argv[i + 1]), _wtoi(argv[i + 2])};
            i += 2;
        } else {
            switches += std::wstring(switches.empty() ? L"" : L" ") + argv[i];
        }
    }
    WindowHarness harness(switches.c_str());
    if (!harness.Handle())
        return 3;
    harness.Settle();
    if (quickFilter && !harness.MenuChecked(IDM_USE_QUICK_FILTER))
        harness.Command(IDM_USE_QUICK_FILTER);
    for (int i = 0; i < widthCount; ++i)
        SendMessageW(harness.List(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(widths[i].column),
                     MAKELPARAM(widths[i].pixels, 0));
    harness.Settle();
    std::string text = FormatMeasures(MeasureWindow(harness.Window()));
    // The column table's widths, for 96 DPI.
    ChannelReport& report = harness.Window().Channels();
    text += "defaults=";
    for (int c = 0; c < report.ColumnCount(); ++c)
        text += (c ? "," : "") + std::to_string(report.Column(c).defaultWidth);
    text += "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    harness.Close();
    return 0;
}
