/*
 * Shows one report item as a form, with a label and a read-only edit box for each column the
 * report marks for properties. OnInitDialog calls BuildRows, which copies style and geometry from
 * two template controls, sizes the labels to the widest title, and starts a new page when the rows
 * near the monitor height. It then sizes the window and captures the anchors that later move OK
 * and the value boxes on WM_SIZE. With more than one page, a thread message-filter hook reaches
 * the window through one global pointer to turn pages; WM_DESTROY clears both.
 */
#include "report/ui/properties_window.h"

#include <stdio.h>

#include "resources/resource.h"
#include "util/strings.h"
#include "util/window_layout.h"

namespace {

// Used as the page limit only when no monitor information can be read.
constexpr int kDefaultMaximumHeight = 800;
constexpr int kMonitorMargin = 50;      // kept free of the monitor's height
constexpr int kPageReserve = 100;       // a page ends this close to the maximum
constexpr int kExtraHeight = 70;        // caption, borders and the OK button
// Space kept between the OK button's bottom edge and the client area's bottom.
constexpr int kButtonBottomGap = 6;
// Space kept between a paged window and the top of its monitor.
constexpr int kTopGap = 10;
// Added to the widest column title's text extent to give the label width.
constexpr int kLabelPadding = 10;
// Smallest width and height the user can drag the window to.
constexpr int kMinimumSize = 100;
// Label buffer size: the title, the colon and the terminator must fit, else the title is cut.
constexpr int kLabelChars = 256;

// The window whose pages the hook turns (one modal properties window at a time).
PropertiesWindow* g_pagedWindow = nullptr;

// Style, extended style and position of a template control, from which every row's control of that
// kind is created.
struct Template {
    DWORD style;
    DWORD exStyle;
    RECT rect;  // client coordinates of the dialog
};

// Returns an all-zero Template when the control is missing, so rows built from it start at 0,0
// with no size. Two points are mapped, so the whole rectangle goes from screen to dialog client
// coordinates.
Template ReadTemplate(HWND dialog, int control)
{
    Template result = {};
    HWND window = GetDlgItem(dialog, control);
    if (!window)
        return result;
    result.style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    result.exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    GetWindowRect(window, &result.rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&result.rect), 2);
    return result;
}

}  // namespace

PropertiesWindow::PropertiesWindow() : StandardDialog(IDD_PROPERTIES) {}

INT_PTR PropertiesWindow::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // WM_SIZE also arrives while BuildRows sizes the window, before the anchors are captured;
        // the flag makes those calls do nothing.
        if (layoutReady_) {
            // The count is a hint: one slot for OK and one for each value box. A null handle means
            // the deferred moves failed, and EndDeferWindowPos is then skipped.
            HDWP defer = BeginDeferWindowPos(rows_.Count() + 1);
            defer = anchors_.MoveControl(defer, IDOK, 1, 1, 0);
            for (int i = 0; i < rows_.Count(); ++i)
                defer = anchors_.Move(defer, rows_.At(i)->value, 0, 0, 1);
            if (defer)
                EndDeferWindowPos(defer);
            // The size grip is drawn at the new corner, so its area is marked for repainting.
            InvalidateRect(Handle(), &anchors_.GripRect(), TRUE);
        }
        return 0;
    case WM_PAINT:
        anchors_.PaintGrip();
        return 1;
    case WM_GETMINMAXINFO: {
        MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = kMinimumSize;
        info->ptMinTrackSize.y = kMinimumSize;
        return 1;
    }
    case WM_CTLCOLORSTATIC: {
        // Read-only edits ask through this message; labels keep the defaults.
        wchar_t className[16] = {};
        GetClassNameW(reinterpret_cast<HWND>(lParam), className, 16);
        // Returns to the default handling for any control whose class is not an edit box.
        if (!EqualTextNoCase(className, L"edit"))
            break;
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkMode(dc, TRANSPARENT);
        SetBkColor(dc, RGB(255, 255, 255));
        SetTextColor(dc, RGB(0, 0, 192));
        // A stock brush, so there is nothing to free after painting.
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    }
    case WM_DESTROY:
        // The hook is for this window's thread and pages; it must go before the window does, or
        // later messages would reach a closed window.
        if (pageHook_) {
            UnhookWindowsHookEx(pageHook_);
            pageHook_ = nullptr;
        }
        // Clears the pointer only if no other window has taken it over since.
        if (g_pagedWindow == this)
            g_pagedWindow = nullptr;
        break;
    default:
        break;
    }
    return StandardDialog::DialogProc(message, wParam, lParam);
}

INT_PTR PropertiesWindow::OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // Escape and the close box come as IDCANCEL and are remembered the same way.
    if (notifyCode == 0 && (id == IDOK || id == IDCANCEL)) {
        // The placement is saved before the base class handles the command.
        SavePlacement();
        opened_ = true;
    }
    return StandardDialog::OnCommand(notifyCode, wParam, lParam);
}

INT_PTR PropertiesWindow::OnInitDialog()
{
    // Cleared until the anchors are captured, for the WM_SIZE reason above.
    layoutReady_ = false;
    BuildRows();
    // Captured after the rows and OK are placed, so the anchors start from the built layout.
    anchors_.Capture(Handle());
    layoutReady_ = true;
    // Runs last, so a remembered placement takes the place of the one SizeAndPlace chose.
    RestorePlacement();
    if (lastPage_ > 0) {
        // The window has no paging control: Page Down and Page Up turn the pages.
        g_pagedWindow = this;
        // A WH_MSGFILTER hook on this thread sees keys in the dialog's own message loop before the
        // focused edit box gets them.
        pageHook_ = SetWindowsHookExW(WH_MSGFILTER, PageKeyHook, nullptr, GetCurrentThreadId());
    }
    return TRUE;
}

void PropertiesWindow::BuildRows()
{
    HWND dialog = Handle();

    int maximumHeight = kDefaultMaximumHeight;
    MONITORINFO monitorInfo = {};
    monitorInfo.cbSize = sizeof(monitorInfo);
    // Uses the monitor of the parent when there is one, else the dialog's. Example: a
    // 1080-pixel-high monitor gives a maximum height of 1030.
    const bool haveMonitor =
        GetMonitorInfoW(MonitorFromWindow(GetParent(dialog) ? GetParent(dialog) : dialog, MONITOR_DEFAULTTONEAREST),
                        &monitorInfo) != 0;
    if (haveMonitor)
        maximumHeight = monitorInfo.rcMonitor.bottom - monitorInfo.rcMonitor.top - kMonitorMargin;

    const Template label = ReadTemplate(dialog, IDC_PROP_LABEL_TEMPLATE);
    const Template value = ReadTemplate(dialog, IDC_PROP_VALUE_TEMPLATE);
    const int labelLeft = label.rect.left, labelTop = label.rect.top;
    int labelWidth = label.rect.right - label.rect.left;
    const int labelHeight = label.rect.bottom - label.rect.top;
    int valueLeft = value.rect.left;
    const int valueTop = value.rect.top;
    int valueWidth = value.rect.right - value.rect.left;
    const int valueHeight = value.rect.bottom - value.rect.top;

    // The window is reused, so rows from an earlier opening are dropped first.
    rows_.Truncate(0);
    // With no report, no rows are built and the window holds only OK.
    const int columns = report_ ? report_->ColumnCount() : 0;

    // If no device context can be had, the template widths stay. A column without a title adds
    // nothing to the widest extent.
    if (HDC dc = GetDC(dialog)) {
        int widest = 0;
        for (int c = 0; c < columns; ++c) {
            if (!report_->ShowsInProperties(c))
                continue;
            const wchar_t* title = report_->Column(c).titleText;
            SIZE extent = {};
            if (title && GetTextExtentPoint32W(dc, title, lstrlenW(title), &extent) && extent.cx > widest)
                widest = extent.cx;
        }
        ReleaseDC(dialog, dc);
        const int newWidth = widest + kLabelPadding;
        // The value boxes keep their right edge.
        valueLeft += newWidth - labelWidth;
        valueWidth -= newWidth - labelWidth;
        labelWidth = newWidth;
    }

    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    HINSTANCE module = GetModuleHandleW(nullptr);
    wchar_t labelText[kLabelChars];
    int y = 0;
    int page = 0;
    for (int c = 0; c < columns; ++c) {
        if (!report_->ShowsInProperties(c))
            continue;
        const ColumnDef& column = report_->Column(c);
        // Rows have no control ID. All are created visible; ShowPage then hides the rows that
        // belong to other pages.
        HWND labelWindow = CreateWindowExW(label.exStyle, L"STATIC", L"", label.style | WS_VISIBLE, labelLeft,
                                           labelTop + y, labelWidth, labelHeight, dialog, nullptr, module, nullptr);
        HWND valueWindow = CreateWindowExW(value.exStyle, L"EDIT", L"", value.style | WS_VISIBLE, valueLeft,
                                           valueTop + y, valueWidth, linesPerValue_ * valueHeight, dialog, nullptr,
                                           module, nullptr);
        // Created windows start with the system font; the rows use the dialog's.
        if (font) {
            SendMessageW(labelWindow, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            SendMessageW(valueWindow, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
        // The count leaves the last slot free, and the next line terminates the text, because
        // _snwprintf does not do that when it has to cut the text.
        _snwprintf(labelText, kLabelChars - 1, L"%s:", column.titleText ? column.titleText : L"");
        labelText[kLabelChars - 1] = L'\0';
        SetWindowTextW(labelWindow, labelText);
        const wchar_t* text = item_ ? report_->PropertyText(item_, c, report_->WorkBuffer(3)) : L"";
        SetWindowTextW(valueWindow, text ? text : L"");

        // Example: rows 20 high with a gap of 4 and a maximum of 1030 give a limit of 930. y is
        // 912 after 38 rows and 936 after 39, so the 40th row starts page 1 at y 0.
        y += linesPerValue_ * valueHeight + rowGap_;
        rows_.Append(Row{labelWindow, valueWindow, page});
        if (y >= maximumHeight - kPageReserve) {
            y = 0;
            ++page;
        }
    }

    lastPage_ = page;
    ShowPage(0);
    // y is the height of the last page's rows; SizeAndPlace uses it only when there is one page.
    SizeAndPlace(y, haveMonitor ? &monitorInfo.rcMonitor : nullptr, maximumHeight);
}

void PropertiesWindow::SizeAndPlace(int contentHeight, const RECT* monitor, int maximumHeight)
{
    HWND dialog = Handle();
    RECT window;
    GetWindowRect(dialog, &window);
    const int width = window.right - window.left;
    // One page: the window is as high as its rows plus 70 and centred. Several pages: it takes the
    // maximum height, centred across the monitor and 10 below its top. Without monitor information
    // it takes the maximum height where it stands.
    if (lastPage_ == 0) {
        SetWindowPos(dialog, nullptr, 0, 0, width, contentHeight + kExtraHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        CenterWindow(dialog, true);
    } else if (monitor) {
        const int left = monitor->left + (monitor->right - monitor->left - width) / 2;
        SetWindowPos(dialog, nullptr, left, monitor->top + kTopGap, width, maximumHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        SetWindowPos(dialog, nullptr, 0, 0, width, maximumHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    HWND ok = GetDlgItem(dialog, IDOK);
    RECT client, button;
    GetClientRect(dialog, &client);
    GetWindowRect(ok, &button);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&button), 2);
    const int buttonHeight = button.bottom - button.top;
    // OK keeps its left edge and sits 6 pixels above the bottom of the client area after the
    // resize.
    SetWindowPos(ok, nullptr, button.left, client.bottom - kButtonBottomGap - buttonHeight, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PropertiesWindow::ShowPage(int page)
{
    // Keeps Page Up on the first page and Page Down on the last page from doing anything.
    if (page < 0 || page > lastPage_)
        return;
    HWND dialog = Handle();
    currentPage_ = page;
    // Drawing is turned off while the rows are shown and hidden, then the window and all children
    // are repainted once.
    SendMessageW(dialog, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < rows_.Count(); ++i) {
        const Row* row = rows_.At(i);
        const int show = row->page == page ? SW_SHOW : SW_HIDE;
        ShowWindow(row->label, show);
        ShowWindow(row->value, show);
    }
    SendMessageW(dialog, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(dialog, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

LRESULT CALLBACK PropertiesWindow::PageKeyHook(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    PropertiesWindow* window = g_pagedWindow;
    // Acts only on Page Down or Page Up in the dialog's modal loop, aimed at the window or one of
    // its children. Returning 1 keeps the key from the focused edit box; every other message goes
    // on down the hook chain.
    if (code == MSGF_DIALOGBOX && msg && msg->message == WM_KEYDOWN && window && window->Handle() &&
        (msg->wParam == VK_NEXT || msg->wParam == VK_PRIOR) &&
        (msg->hwnd == window->Handle() || IsChild(window->Handle(), msg->hwnd))) {
        window->ShowPage(window->currentPage_ + (msg->wParam == VK_NEXT ? 1 : -1));
        return 1;
    }
    HHOOK hook = window ? window->pageHook_ : nullptr;
    return CallNextHookEx(hook, code, wParam, lParam);
}
