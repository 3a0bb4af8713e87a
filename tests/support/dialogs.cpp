#include "tests/support/dialogs.h"

namespace {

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
    return !search->firstOnly;
}

BOOL CALLBACK CollectText(HWND child, LPARAM param)
{
    wchar_t className[64] = {};
    GetClassNameW(child, className, 64);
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

DialogDriver::DialogDriver(Handler handler) : handler_(std::move(handler))
{
    InitializeCriticalSection(&lock_);
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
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

DWORD WINAPI DialogDriver::Run(void* param)
{
    DialogDriver* self = static_cast<DialogDriver*>(param);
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
            SeenDialog fresh = {dialog, std::wstring(), StaticTexts(dialog), 0, !HasEdit(dialog)};
            wchar_t caption[256] = {};
            GetWindowTextW(dialog, caption, 256);
            fresh.caption = caption;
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
    for (SeenDialog& dialog : seen_) {
        bool open = false;
        for (HWND window : found)
            open = open || window == dialog.window;
        if (!open)
            dialog.window = reinterpret_cast<HWND>(static_cast<INT_PTR>(-1));
    }
    LeaveCriticalSection(&lock_);
}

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

void ClickButton(HWND dialog, int button)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

void SetControlText(HWND dialog, int control, const wchar_t* text)
{
    SendMessageW(GetDlgItem(dialog, control), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

std::wstring ControlText(HWND dialog, int control)
{
    wchar_t text[1024] = {};
    SendMessageW(GetDlgItem(dialog, control), WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return text;
}

bool HasControl(HWND dialog, int control)
{
    return GetDlgItem(dialog, control) != nullptr;
}

void PickComboEntry(HWND dialog, int control, int index)
{
    HWND combo = GetDlgItem(dialog, control);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(control, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}
