/*
 * Finds the top-level dialogs of a process by enumerating windows and matching owner process and
 * class name, and reads or drives their controls with window messages. DialogDriver runs a thread
 * that polls about every 20 ms, records each newly seen dialog's caption, static text and whether
 * it has an edit control, and calls its handler with a per-dialog visit count. That record is
 * shared with test threads under a critical section. ActOn builds handlers that act once per
 * matching dialog, and BoxWatcher wraps a driver that presses one button on every visit.
 */
#include "tests/support/dialogs.h"

#include <algorithm>
#include <memory>

namespace {

// Input and output of FindTopWindows: the filter, and the matching handles in enumeration order.
struct Search {
    DWORD processId;
    const wchar_t* className;
    bool visibleOnly;
    bool firstOnly;
    std::vector<HWND> found;
};

BOOL CALLBACK FindTopWindows(HWND window, LPARAM param)
{
    Search* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (owner != search->processId || wcscmp(className, search->className) != 0 ||
        (search->visibleOnly && !IsWindowVisible(window)))
        return TRUE;
    search->found.push_back(window);
    // Returning FALSE ends EnumWindows, so a first-only search stops at its first match.
    return !search->firstOnly;
}

BOOL CALLBACK CollectText(HWND child, LPARAM param)
{
    wchar_t className[64] = {};
    GetClassNameW(child, className, 64);
    // Only controls of class Static count, compared without case; buttons and edits add nothing.
    if (_wcsicmp(className, L"Static") != 0)
        return TRUE;
    wchar_t text[1024] = {};
    GetWindowTextW(child, text, 1024);
    std::wstring* collected = reinterpret_cast<std::wstring*>(param);
    if (text[0]) {
        if (!collected->empty())
            *collected += L" ";
        *collected += text;
    }
    return TRUE;
}

BOOL CALLBACK DescribeChild(HWND child, LPARAM context)
{
    wchar_t className[64] = {};
    GetClassNameW(child, className, 64);
    *reinterpret_cast<std::wstring*>(context) += std::wstring(className) + L" " +
                                                 std::to_wstring(GetDlgCtrlID(child)) + L" \"" + WindowText(child) +
                                                 L"\"\n";
    return TRUE;
}

// Walks only direct children, unlike EnumChildWindows in the callbacks above, which also visits
// nested ones.
bool HasEdit(HWND dialog)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[64] = {};
        GetClassNameW(child, className, 64);
        if (_wcsicmp(className, L"Edit") == 0)
            return true;
    }
    return false;
}

}  // namespace

void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::vector<HWND> VisibleDialogsOf(DWORD processId)
{
    Search search = {processId, L"#32770", true, false, {}};
    EnumWindows(FindTopWindows, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND TopWindowOf(DWORD processId, const wchar_t* className)
{
    Search search = {processId, className, false, true, {}};
    EnumWindows(FindTopWindows, reinterpret_cast<LPARAM>(&search));
    return search.found.empty() ? nullptr : search.found[0];
}

std::wstring StaticTexts(HWND dialog)
{
    std::wstring text;
    EnumChildWindows(dialog, CollectText, reinterpret_cast<LPARAM>(&text));
    return text;
}

std::wstring DescribeChildren(HWND dialog)
{
    std::wstring out;
    EnumChildWindows(dialog, DescribeChild, reinterpret_cast<LPARAM>(&out));
    return out;
}

DialogDriver::DialogDriver(Handler handler) : handler_(std::move(handler))
{
    InitializeCriticalSection(&lock_);
    // Manual-reset, so once set the event stays signalled for every later wait in Run.
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The thread starts at once and may poll before the constructor returns, so the handler, lock
    // and event are all set up first.
    thread_ = CreateThread(nullptr, 0, &DialogDriver::Run, this, 0, nullptr);
}

DialogDriver::DialogDriver(int button) : DialogDriver([button](HWND dialog, int visit) {
        if (visit == 0)
            ClickButton(dialog, button);
    })
{
}

DialogDriver::~DialogDriver()
{
    // The thread is joined before the lock is deleted, since Poll may still hold it.
    SetEvent(stop_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(stop_);
    DeleteCriticalSection(&lock_);
}

std::vector<SeenDialog> DialogDriver::Seen()
{
    EnterCriticalSection(&lock_);
    std::vector<SeenDialog> copy = seen_;
    LeaveCriticalSection(&lock_);
    return copy;
}

std::vector<std::wstring> DialogDriver::BoxTexts()
{
    std::vector<std::wstring> texts;
    for (const SeenDialog& dialog : Seen())
        if (dialog.isBox)
            texts.push_back(dialog.text);
    return texts;
}

bool DialogDriver::Saw(const std::wstring& caption)
{
    for (const SeenDialog& dialog : Seen())
        if (dialog.caption == caption)
            return true;
    return false;
}

DWORD WINAPI DialogDriver::Run(void* param)
{
    DialogDriver* self = static_cast<DialogDriver*>(param);
    // Each wait doubles as the 20 ms poll interval; setting the stop event ends the loop at the
    // next wait, after any poll in progress.
    while (WaitForSingleObject(self->stop_, 20) == WAIT_TIMEOUT)
        self->Poll();
    return 0;
}

void DialogDriver::Poll()
{
    const std::vector<HWND> found = VisibleDialogsOf(GetCurrentProcessId());
    for (HWND dialog : found) {
        int visit = 0;
        EnterCriticalSection(&lock_);
        // The lock is held only around reads and writes of seen_, never while the handler runs, so
        // test threads calling Seen are not blocked by a handler that waits on a dialog.
        SeenDialog* known = nullptr;
        // A handle may come back for a later dialog; only the last entry counts.
        for (auto it = seen_.rbegin(); it != seen_.rend(); ++it) {
            if (it->window == dialog) {
                known = &*it;
                break;
            }
        }
        if (known)
            visit = known->visits;
        LeaveCriticalSection(&lock_);

        if (!known) {
            // A new dialog starts at visit 0 and counts as a message box when no direct child is
            // an Edit.
            const SeenDialog fresh = {dialog, WindowText(dialog), StaticTexts(dialog), 0, !HasEdit(dialog)};
            EnterCriticalSection(&lock_);
            seen_.push_back(fresh);
            LeaveCriticalSection(&lock_);
        }
        // A dialog the handler does not end would hang the test: after a few
        // seconds it is cancelled.
        if (visit > 250)
            ClickButton(dialog, IDCANCEL);
        else
            handler_(dialog, visit);
        // Looked up again, since a new dialog has no known pointer. E.g. a new dialog is stored
        // with 0 visits, the handler gets 0, and the entry then holds 1.
        EnterCriticalSection(&lock_);
        for (auto it = seen_.rbegin(); it != seen_.rend(); ++it) {
            if (it->window == dialog) {
                ++it->visits;
                break;
            }
        }
        LeaveCriticalSection(&lock_);
    }
    // Closed dialogs no longer match later ones that reuse their handle.
    EnterCriticalSection(&lock_);
    // Every entry whose handle is not among this poll's dialogs gets an invalid handle, so a later
    // dialog in a reused handle starts a fresh entry; the old record stays for Seen.
    for (SeenDialog& dialog : seen_) {
        bool open = false;
        for (HWND window : found)
            open = open || window == dialog.window;
        if (!open)
            dialog.window = reinterpret_cast<HWND>(static_cast<INT_PTR>(-1));
    }
    LeaveCriticalSection(&lock_);
}

DialogDriver::Handler ActOn(const std::wstring& caption, std::function<void(HWND dialog)> action)
{
    // A dialog may show before it has its caption: it is looked at again
    // until it matches. A first visit is a new dialog, even in a handle that
    // served an earlier one.
    auto acted = std::make_shared<std::vector<HWND>>();
    // The list sits behind a shared pointer, so every copy of the handler, such as the one
    // std::function stores, sees the same list.
    return [caption, action, acted](HWND dialog, int visit) {
        auto known = std::find(acted->begin(), acted->end(), dialog);
        if (visit == 0 && known != acted->end()) {
            acted->erase(known);
            known = acted->end();
        }
        if (known != acted->end() || WindowText(dialog) != caption)
            return;
        // Recorded before the action runs, so an action that leaves the dialog open does not run
        // again on its later visits.
        acted->push_back(dialog);
        action(dialog);
    };
}

// The visit count is ignored: the button is posted again on every poll until the dialog closes.
BoxWatcher::BoxWatcher(int button) : driver_([button](HWND dialog, int) { ClickButton(dialog, button); })
{
}

std::vector<std::wstring> BoxWatcher::Texts()
{
    std::vector<std::wstring> texts;
    for (const SeenDialog& dialog : driver_.Seen())
        texts.push_back(dialog.text);
    return texts;
}

void PressButton(HWND dialog, int button)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

void ClickButton(HWND dialog, int button)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

void SetControlText(HWND dialog, int control, const wchar_t* text)
{
    SendMessageW(GetDlgItem(dialog, control), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

std::wstring WindowText(HWND window)
{
    // Sent rather than GetWindowText, which reads only the caption of a
    // window of another process; a hung program must not hang the test.
    DWORD_PTR length = 0;
    // SMTO_ABORTIFHUNG with a 10 s limit; on failure length stays 0 and the result is empty.
    SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &length);
    // One more character for the terminator WM_GETTEXT writes; e.g. length 5 gives a 6-character
    // buffer, copied 5, and a 5-character result.
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG, 10000,
                        &copied);
    // The text is cut to what was copied, never beyond the reported length.
    text.resize(copied < length ? copied : length);
    return text;
}

std::wstring ControlText(HWND dialog, int control)
{
    return WindowText(GetDlgItem(dialog, control));
}

bool HasControl(HWND dialog, int control)
{
    return GetDlgItem(dialog, control) != nullptr;
}

void PickComboEntry(HWND dialog, int control, int index)
{
    HWND combo = GetDlgItem(dialog, control);
    // CB_SETCURSEL sends no CBN_SELCHANGE of its own, so the notification is sent to the dialog by
    // hand.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(control, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}
