/*
 * Supports the window tests with four helpers: a watcher thread that works a modal dialog
 * belonging to the test's thread, a button press, a dump of a dialog's children, and a clipboard
 * reader. The DialogActor constructor starts Run on a new thread. Run polls the creating thread's
 * windows through FindDialog and calls the action once on the first match. It then waits for the
 * dialog to close and cancels it if it stays open. Finish, also called by the destructor, sets
 * stop_ and joins the thread.
 */
#include "views_support.h"

#include <stdio.h>

#include "app/window/export_commands.h"

namespace {

// Carries the caption to match and the dialog found through the LPARAM of EnumThreadWindows.
struct Search {
    const std::wstring* caption;
    HWND found;
};

// Skips windows that are not of the standard dialog class, or that are hidden or disabled. An
// empty caption accepts any dialog. Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK FindDialog(HWND window, LPARAM context)
{
    Search* search = reinterpret_cast<Search*>(context);
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (wcscmp(className, L"#32770") != 0 || !IsWindowVisible(window) || !IsWindowEnabled(window))
        return TRUE;
    wchar_t caption[256] = {};
    GetWindowTextW(window, caption, 256);
    if (!search->caption->empty() && *search->caption != caption)
        return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

// The member initializers set thread_ before the body starts the watcher, and Run enumerates that
// thread's windows.
DialogActor::DialogActor(const std::wstring& caption, std::function<void(HWND)> action)
    : caption_(caption), action_(std::move(action)), thread_(GetCurrentThreadId())
{
    watcher_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

DialogActor::~DialogActor()
{
    Finish();
}

// Clearing watcher_ makes later calls, including the one in the destructor, skip the join and only
// report acted_.
bool DialogActor::Finish()
{
    if (watcher_) {
        InterlockedExchange(&stop_, 1);
        WaitForSingleObject(watcher_, INFINITE);
        CloseHandle(watcher_);
        watcher_ = nullptr;
    }
    return acted_ != 0;
}

DWORD WINAPI DialogActor::Run(void* self)
{
    DialogActor* actor = static_cast<DialogActor*>(self);
    // Polls until the dialog shows; the test stops the watch once its
    // command has returned.
    while (!actor->stop_) {
        Search search = {&actor->caption_, nullptr};
        EnumThreadWindows(actor->thread_, FindDialog, reinterpret_cast<LPARAM>(&search));
        // The action runs at most once. Run then waits up to 100 × 20 ms (two seconds) for the
        // dialog to go away, and posts Cancel if it is still shown, so a dialog left open does not
        // keep the test's command waiting.
        if (search.found) {
            actor->action_(search.found);
            InterlockedExchange(&actor->acted_, 1);
            for (int i = 0; i < 100 && IsWindow(search.found) && IsWindowVisible(search.found); ++i)
                Sleep(20);
            if (IsWindow(search.found) && IsWindowVisible(search.found))
                PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return 0;
        }
        Sleep(20);
    }
    return 0;
}

// lParam carries the button's own handle, as a real click reports it.
void PressButton(HWND dialog, int control)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
}

namespace {

BOOL CALLBACK DescribeChild(HWND child, LPARAM context)
{
    std::wstring* out = reinterpret_cast<std::wstring*>(context);
    wchar_t className[64] = {}, text[128] = {};
    GetClassNameW(child, className, 64);
    GetWindowTextW(child, text, 128);
    wchar_t line[256];
    // At most 255 characters are written and the last slot is zeroed, because _snwprintf writes no
    // terminator when it truncates.
    _snwprintf(line, 255, L"%ls %d \"%ls\"\n", className, GetDlgCtrlID(child), text);
    line[255] = 0;
    *out += line;
    return TRUE;
}

}  // namespace

std::wstring DescribeChildren(HWND dialog)
{
    std::wstring out;
    EnumChildWindows(dialog, DescribeChild, reinterpret_cast<LPARAM>(&out));
    return out;
}

// text is cleared first. The function returns false when the clipboard cannot be opened or holds
// no CF_UNICODETEXT. Once the clipboard is open, it is closed on every path.
bool ClipboardText(std::wstring* text)
{
    text->clear();
    if (!OpenClipboardPatiently(nullptr))
        return false;
    bool found = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            *text = chars;
            found = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return found;
}
