/*
 * Reads every DPI-dependent quantity of a MainWindow straight from its controls, through window
 * messages and GDI, into one WindowMeasures, which FormatMeasures turns into key=value text. The
 * helpers return 0 for a null or hidden window or a missing image list, so an absent piece reads
 * as 0 instead of failing the measurement. Awareness is read for the calling thread, not for the
 * window.
 */
#include "dpi_measure.h"

#include <commctrl.h>
#include <stdio.h>

#include "app/window/main_window.h"
#include "util/dpi.h"
#include "util/system_library.h"

namespace {

// Gives 0 for a null window, a hidden one or a failed GetWindowRect; this is why paneHeight stays
// 0 while the quick filter pane is hidden.
int Height(HWND window)
{
    RECT rect = {};
    if (!window || !IsWindowVisible(window) || !GetWindowRect(window, &rect))
        return 0;
    return rect.bottom - rect.top;
}

// Only the image height (cy) is reported. A null list, or a failed query, gives 0.
int ImageSize(HIMAGELIST images)
{
    int cx = 0, cy = 0;
    return images && ImageList_GetIconSize(images, &cx, &cy) ? cy : 0;
}

// The awareness of this thread, through the Windows 10 functions where they exist.
void ReadAwareness(WindowMeasures* m)
{
    using ContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using AwarenessFn = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
    using EqualFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);
    // The functions are bound at run time, so the program still loads where user32 lacks them.
    HMODULE user = GetModuleHandleW(L"user32.dll");
    const auto context = BindFunction<ContextFn>(user, "GetThreadDpiAwarenessContext");
    const auto awareness = BindFunction<AwarenessFn>(user, "GetAwarenessFromDpiAwarenessContext");
    const auto equal = BindFunction<EqualFn>(user, "AreDpiAwarenessContextsEqual");
    // Without either function, awareness and perMonitorV2 keep their -1 meaning unknown.
    if (!context || !awareness)
        return;
    m->awareness = static_cast<int>(awareness(context()));
    // Compared on its own because the awareness value alone does not tell per-monitor v1 from v2.
    if (equal)
        m->perMonitorV2 = equal(context(), DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ? 1 : 0;
}

}  // namespace

WindowMeasures MeasureWindow(MainWindow& window)
{
    WindowMeasures m;
    m.dpi = window.Dpi();
    m.windowDpi = WindowDpi(window.Handle());
    ReadAwareness(&m);
    GetWindowRect(window.Handle(), &m.window);

    HWND list = window.ListView();
    RECT row = {};
    // LVM_GETITEMRECT takes the portion code in rect.left, so it must be set before sending. Row 0
    // is queried only when rows exist; otherwise rowHeight stays 0.
    row.left = LVIR_BOUNDS;
    if (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0 && SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)))
        m.rowHeight = row.bottom - row.top;
    m.rowImage = ImageSize(reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0)));
    m.headerHeight = Height(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)));
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // The header's item count gives the number of columns, including zero-width ones, so hidden
    // columns still hold a place in m.columns.
    const int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    for (int c = 0; c < columns; ++c)
        m.columns.push_back(static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0)));

    // TB_GETBUTTONSIZE packs the width in the low word and the height in the high word.
    const DWORD button = static_cast<DWORD>(SendMessageW(window.Toolbar().Handle(), TB_GETBUTTONSIZE, 0, 0));
    m.buttonWidth = LOWORD(button);
    m.buttonHeight = HIWORD(button);
    m.toolbarImage = ImageSize(window.Toolbar().DisabledImages());
    m.toolbarHeight = Height(window.Toolbar().Handle());

    m.statusHeight = Height(window.StatusBar().Handle());
    int edges[2] = {};
    // SB_GETPARTS returns the bar's part count. The edges are kept only when there are exactly two
    // parts; otherwise they stay 0.
    if (SendMessageW(window.StatusBar().Handle(), SB_GETPARTS, 2, reinterpret_cast<LPARAM>(edges)) == 2) {
        m.statusEdges[0] = edges[0];
        m.statusEdges[1] = edges[1];
    }

    HDC dc = GetDC(list);
    // The list's font is selected into its DC so that tmHeight is that font's cell height. The
    // previous object is put back before the DC is released.
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    m.fontHeight = metrics.tmHeight;
    SelectObject(dc, previous);
    ReleaseDC(list, dc);
    m.textWidth = static_cast<int>(
        SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(L"Microsoft-Windows-Kernel-Power/Thermal-Operational")));

    m.paneHeight = Height(window.PaneWindow());
    return m;
}

// The window is reported as width,height, not as its position. The columns go after the fixed
// 1024-byte text, so their number has no bound from the buffer.
std::string FormatMeasures(const WindowMeasures& m)
{
    char text[1024];
    snprintf(text, sizeof(text),
             "dpi=%d\nwindow_dpi=%d\nawareness=%d\nper_monitor_v2=%d\nrow_height=%d\nrow_image=%d\n"
             "header_height=%d\nbutton_width=%d\nbutton_height=%d\ntoolbar_image=%d\ntoolbar_height=%d\n"
             "status_height=%d\nstatus_edges=%d,%d\nfont_height=%d\ntext_width=%d\npane_height=%d\n"
             "window=%ld,%ld\n",
             m.dpi, m.windowDpi, m.awareness, m.perMonitorV2, m.rowHeight, m.rowImage, m.headerHeight, m.buttonWidth,
             m.buttonHeight, m.toolbarImage, m.toolbarHeight, m.statusHeight, m.statusEdges[0], m.statusEdges[1],
             m.fontHeight, m.textWidth, m.paneHeight, m.window.right - m.window.left, m.window.bottom - m.window.top);
    std::string out = text;
    out += "columns=";
    for (size_t i = 0; i < m.columns.size(); ++i)
        out += (i ? "," : "") + std::to_string(m.columns[i]);
    out += "\n";
    return out;
}
