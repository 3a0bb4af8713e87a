/*
 * Test fixtures for the report list: hand-made channel records, UTC file times, cell reads, and
 * ListWindow. ListWindow creates a frame window with an owner-data report list view as its child
 * and subclasses both. The list's procedure counts text, insert, delete and set-item messages
 * before passing each one on. The frame's procedure hands WM_NOTIFY to the ReportList attached by
 * Bind. Both procedures find their instance through one file-level pointer, so the most recently
 * constructed ListWindow receives all counts and notifications.
 */
#include "tests/support/list_window.h"

#include <string.h>

#include "report/ui/report_list.h"
#include "util/strings.h"

ChannelRecord MakeChannel(const wchar_t* name)
{
    // The names live as long as the test program, as a record's texts must
    // outlive it; a report stores copies of its own.
    static TextPool names;
    wchar_t kept[kChannelNameChars];
    // The name is copied into a buffer of kChannelNameChars characters before it goes into the
    // pool.
    CopyBounded(kept, name, kChannelNameChars);
    ChannelRecord record;
    InitChannelRecord(&record);
    record.name = names.Add(kept);
    record.configRead = 1;
    record.enabled = 1;
    return record;
}

FILETIME UtcTime(int year, int month, int day, int hour, int minute, int second)
{
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    FILETIME ft = {};
    // For an invalid date SystemTimeToFileTime fails and the zeroed FILETIME is returned.
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

std::wstring ListCellText(HWND list, int row, int column)
{
    wchar_t buffer[1024] = {};
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 1024;
    // In ListWindow's owner-data list the text comes from the bound report, by way of the
    // notification the frame forwards. Text longer than 1023 characters is cut off.
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

namespace {

ListWindow* countingTarget = nullptr;

}  // namespace

LRESULT CALLBACK ListWindow::CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ListWindow* self = countingTarget;
    switch (message) {
    case LVM_SETITEMTEXTW:
        ++self->setTextCount;
        break;
    case LVM_INSERTITEMW:
        ++self->insertCount;
        break;
    case LVM_DELETEITEM:
        ++self->deleteCount;
        break;
    case LVM_SETITEMW:
        ++self->setItemCount;
        break;
    default:
        break;
    }
    // Every message, counted or not, then goes on to the list view's own procedure.
    return CallWindowProcW(self->original_, window, message, wParam, lParam);
}

LRESULT CALLBACK ListWindow::FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ListWindow* self = countingTarget;
    // Notifications the report does not handle, and all other messages, go to the STATIC class's
    // procedure.
    if (message == WM_NOTIFY && self && self->report_) {
        LRESULT result = 0;
        if (self->report_->HandleNotify(reinterpret_cast<NMHDR*>(lParam), &result))
            return result;
    }
    return CallWindowProcW(self->frameOriginal_, window, message, wParam, lParam);
}

void ListWindow::Bind(ReportList& list)
{
    list.Attach(list_, 1);
    report_ = &list;
}

ListWindow::ListWindow()
{
    INITCOMMONCONTROLSEX init = {sizeof(init), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&init);
    // The frame is never shown, so the list stays hidden even though it has WS_VISIBLE.
    frame_ = CreateWindowExW(0, L"STATIC", L"engine test", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    list_ = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA, 0, 0, 880,
                            680, frame_, reinterpret_cast<HMENU>(259), GetModuleHandleW(nullptr), nullptr);
    // Set before subclassing, because once the procedures are installed every message looks up the
    // instance through this pointer.
    countingTarget = this;
    frameOriginal_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListWindow::FrameProc)));
    original_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListWindow::CountingProc)));
}

ListWindow::~ListWindow()
{
    // Restored first, so the list's destruction messages go to its own procedure and not through
    // CountingProc.
    if (list_)
        SetWindowLongPtrW(list_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    // Cleared before DestroyWindow, so FrameProc stops forwarding notifications while the windows
    // are destroyed.
    report_ = nullptr;
    if (frame_)
        DestroyWindow(frame_);
    countingTarget = nullptr;
}

void ListWindow::ResetCounts()
{
    setTextCount = insertCount = deleteCount = setItemCount = 0;
}

int ListWindow::RowParam(int row) const
{
    int index = -1;
    // With no bound report, or when the report has no item for the row, the result is -1.
    if (!report_ || !report_->RowItem(row, nullptr, &index))
        return -1;
    return index;
}

int ListWindow::Rows() const
{
    // In an owner-data list this is the count the report set, not a count of inserted items.
    return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
}
