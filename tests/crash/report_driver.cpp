/*
 * Answers exception reports from inside their own modal loop: a CBT hook on this thread spots a
 * window being created with the report's title, then a thread timer fires once that report's loop
 * pumps messages, records its text and owner, counts it and runs the test's action. The hook and
 * timer find the driver through a file-wide pointer that the latest constructed driver sets and
 * its destructor clears.
 */
#include "report_driver.h"

#include "resources/resource.h"

namespace {

ReportDriver* activeDriver = nullptr;

}  // namespace

ReportDriver::ReportDriver(std::function<void(HWND)> action) : action_(std::move(action))
{
    activeDriver = this;
    // A hook on this thread only, so reports created on other threads are never seen.
    hook_ = SetWindowsHookExW(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
}

ReportDriver::~ReportDriver()
{
    if (hook_)
        UnhookWindowsHookEx(hook_);
    activeDriver = nullptr;
}

LRESULT CALLBACK ReportDriver::CbtProc(int code, WPARAM wParam, LPARAM lParam)
{
    ReportDriver* self = activeDriver;
    if (self && code == HCBT_CREATEWND) {
        const CBT_CREATEWNDW* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
        const wchar_t* name = create->lpcs->lpszName;
        // Class-atom and null names are skipped before the comparison; only a window titled
        // exactly "Exception !" counts as a report.
        if (!IS_INTRESOURCE(name) && name && lstrcmpW(name, L"Exception !") == 0) {
            self->report_ = reinterpret_cast<HWND>(wParam);
            // Runs once the report's modal loop takes over.
            SetTimer(nullptr, 0, 1, OnTimer);
        }
    }
    // Every event is passed on, whether or not it was a report.
    return CallNextHookEx(self ? self->hook_ : nullptr, code, wParam, lParam);
}

void CALLBACK ReportDriver::OnTimer(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    ReportDriver* self = activeDriver;
    if (!self || !self->report_ || !IsWindow(self->report_))
        return;
    HWND report = self->report_;
    // Cleared before the action runs, so a second timer for this report returns early and the next
    // report can set it afresh.
    self->report_ = nullptr;
    ++self->reports_;
    self->text_ = ControlText(report, IDC_EXC_REPORT);
    self->owner_ = GetWindow(report, GW_OWNER);
    self->action_(report);
}

void PressEscape(HWND report)
{
    HWND edit = GetDlgItem(report, IDC_EXC_REPORT);
    PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageW(edit, WM_KEYUP, VK_ESCAPE, 0xC0010001);
}

void PressCloseBox(HWND report)
{
    PostMessageW(report, WM_SYSCOMMAND, SC_CLOSE, 0);
}
