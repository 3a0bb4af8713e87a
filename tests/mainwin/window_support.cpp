/*
 * Hosts a real main window inside the test process and gives tests ways to drive and inspect it,
 * along with helpers for the settings file and a dialog-answering thread. WindowHarness parses a
 * command line, creates the window, shows it with its first show command and pumps until the queue
 * stays quiet. Its queries then read the list, status bar, menu and toolbar through window
 * messages. The settings helpers work on the General section of the file named by
 * SettingsFileName. BoxWatcher polls from its own thread for a visible dialog box of this process,
 * records its static text once per box and keeps clicking one chosen button.
 */
#include "window_support.h"

#include <commctrl.h>

#include "app/message_loop.h"
#include "resources/resource.h"
#include "settings/config_store.h"

WindowHarness::WindowHarness(const wchar_t* commandLineText, bool show)
{
    commandLine_.Parse(commandLineText);
    window_.reset(new MainWindow(commandLine_));
    // Accelerators are loaded so that Pump translates keys such as Ctrl+Q the way the program's
    // message loop does.
    accelerators_ = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_ACCEL_MAIN));
    // If creation fails, the harness still exists with no handle, so tests can check Handle()
    // against null. With show false, the window stays hidden and Settle is skipped.
    if (!window_->CreateMainWindow() || !show)
        return;
    ShowWindow(window_->Handle(), window_->FirstShowCommand());
    UpdateWindow(window_->Handle());
    Settle();
}

void WindowHarness::Settle()
{
    // Activation and focus events of the display arrive a little later.
    const DWORD start = GetTickCount();
    // Pumps until 100 ms pass without input, posted, sent or paint messages, or 2 s pass in total.
    // The unsigned subtraction stays right across a tick-count wrap.
    while (GetTickCount() - start < 2000) {
        Pump();
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_INPUT | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_PAINT) ==
            WAIT_TIMEOUT)
            break;
    }
    Pump();
}

WindowHarness::~WindowHarness()
{
    Close();
    window_.reset();
    Pump();
}

void WindowHarness::Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT is dropped so pumping carries on. A test that expects it must peek for it itself
        // before calling Pump.
        if (msg.message == WM_QUIT)
            continue;
        // Messages the program's loop routine consumes, such as accelerator keys, are not
        // dispatched a second time.
        if (window_ && window_->Handle() && RouteLoopMessage(*window_, accelerators_, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void WindowHarness::Command(int command, int notifyCode)
{
    // The command is sent, so its handler has finished before Pump handles anything it posted.
    SendMessageW(Handle(), WM_COMMAND, MAKEWPARAM(command, notifyCode), 0);
    Pump();
}

void WindowHarness::Key(UINT virtualKey, bool control, bool shift)
{
    BYTE saved[256];
    GetKeyboardState(saved);
    BYTE pressed[256];
    memcpy(pressed, saved, sizeof(pressed));
    // A forged keyboard state makes GetKeyState in the window see Ctrl or Shift held for this one
    // key; Alt is always released.
    pressed[VK_CONTROL] = control ? 0x80 : 0;
    pressed[VK_LCONTROL] = control ? 0x80 : 0;
    pressed[VK_SHIFT] = shift ? 0x80 : 0;
    pressed[VK_LSHIFT] = shift ? 0x80 : 0;
    pressed[VK_MENU] = 0;
    SetKeyboardState(pressed);
    HWND target = GetFocus();
    // With no focused window, the key goes to the list.
    if (!target)
        target = List();
    const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    PostMessageW(target, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
    Pump();
    // Bits 30 and 31 mark a real key release. Each half is pumped separately, so the down is
    // handled before the up.
    PostMessageW(target, WM_KEYUP, virtualKey, 1 | (scan << 16) | 0xC0000000u);
    Pump();
    // The modifiers are cleared on restore instead of taking their saved values, so a held
    // modifier cannot leak into the next key.
    saved[VK_CONTROL] = saved[VK_LCONTROL] = saved[VK_SHIFT] = saved[VK_LSHIFT] = 0;
    SetKeyboardState(saved);
}

void WindowHarness::Close()
{
    if (window_ && window_->Handle())
        DestroyWindow(window_->Handle());
    Pump();
}

int WindowHarness::Rows() const
{
    return static_cast<int>(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0));
}

std::wstring WindowHarness::Cell(int row, int column) const
{
    wchar_t buffer[1024] = {};
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 1024;
    // The buffer is zeroed and capped at 1024 characters, so the result is always terminated.
    SendMessageW(List(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

std::vector<std::wstring> WindowHarness::Column(int column) const
{
    std::vector<std::wstring> texts;
    // Rows() is asked again on each pass, which costs one message per row.
    for (int row = 0; row < Rows(); ++row)
        texts.push_back(Cell(row, column));
    return texts;
}

std::wstring WindowHarness::StatusText(int part) const
{
    wchar_t buffer[1024] = {};
    SendMessageW(window_->StatusBar(), SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

void WindowHarness::Select(const std::vector<int>& rows)
{
    LVITEMW none = {};
    none.stateMask = LVIS_SELECTED;
    // Item -1 applies the change to every row. State 0 under mask LVIS_SELECTED clears all
    // selections before the wanted rows are set.
    SendMessageW(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    for (int row : rows) {
        LVITEMW item = {};
        item.state = LVIS_SELECTED;
        item.stateMask = LVIS_SELECTED;
        SendMessageW(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    Pump();
}

bool IsItemGrey(HMENU menu, int command)
{
    const UINT state = GetMenuState(menu, static_cast<UINT>(command), MF_BYCOMMAND);
    // GetMenuState returns -1 for a command that is not in the menu; such a command counts as
    // neither grey nor checked.
    return state != static_cast<UINT>(-1) && (state & MF_GRAYED) != 0;
}

bool IsItemChecked(HMENU menu, int command)
{
    const UINT state = GetMenuState(menu, static_cast<UINT>(command), MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
}

bool WindowHarness::MenuEnabled(int command) const
{
    const UINT state = GetMenuState(window_->MainMenu(), static_cast<UINT>(command), MF_BYCOMMAND);
    // Enabled means present and neither grayed nor disabled.
    return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

bool WindowHarness::MenuChecked(int command) const
{
    return IsItemChecked(window_->MainMenu(), command);
}

bool WindowHarness::ButtonEnabled(int command) const
{
    return SendMessageW(window_->Toolbar(), TB_ISBUTTONENABLED, static_cast<WPARAM>(command), 0) != 0;
}

// ---- Settings file ----------------------------------------------------------------

std::wstring SettingsPath()
{
    wchar_t path[kConfigPathChars];
    // The path comes from the config store's own function, so the tests touch the same file the
    // program uses.
    SettingsFileName(path, kConfigPathChars);
    return path;
}

void RemoveSettingsFile()
{
    DeleteFileW(SettingsPath().c_str());
}

bool SettingsFileExists()
{
    return GetFileAttributesW(SettingsPath().c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteSetting(const wchar_t* key, const wchar_t* value)
{
    WritePrivateProfileStringW(L"General", key, value, SettingsPath().c_str());
}

std::wstring ReadSetting(const wchar_t* key)
{
    wchar_t buffer[8192] = {};
    // A missing key reads as the empty default, so L"" tests for absence.
    GetPrivateProfileStringW(L"General", key, L"", buffer, 8192, SettingsPath().c_str());
    return buffer;
}

std::wstring SettingsFileText()
{
    HANDLE file = CreateFileW(SettingsPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::wstring();
    std::string bytes;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0)
        bytes.append(chunk, read);
    CloseHandle(file);
    // A leading FF FE marks UTF-16 little-endian. The mark is skipped and the bytes are taken as
    // wide characters, with an odd last byte dropped. Without the mark, each byte becomes one
    // character.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    return std::wstring(bytes.begin(), bytes.end());
}

// ---- BoxWatcher -------------------------------------------------------------------

namespace {

struct BoxSearch {
    DWORD processId;
    HWND box;
};

BOOL CALLBACK FindBox(HWND window, LPARAM param)
{
    BoxSearch* search = reinterpret_cast<BoxSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    // "#32770" is the dialog box class. Only a visible box owned by this process is taken, and
    // returning FALSE ends the enumeration at the first match.
    if (owner == search->processId && wcscmp(className, L"#32770") == 0 && IsWindowVisible(window)) {
        search->box = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectText(HWND child, LPARAM param)
{
    wchar_t className[64] = {};
    GetClassNameW(child, className, 64);
    // Only Static controls are collected; empty ones are skipped and the rest are joined with
    // single spaces.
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

}  // namespace

BoxWatcher::BoxWatcher(int button) : button_(button)
{
    InitializeCriticalSection(&lock_);
    // A manual-reset event stays signalled once set, so the wait in Run ends at the next poll.
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, &BoxWatcher::Run, this, 0, nullptr);
}

BoxWatcher::~BoxWatcher()
{
    SetEvent(stop_);
    // The thread is joined before the lock it uses is deleted.
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(stop_);
    DeleteCriticalSection(&lock_);
}

std::vector<std::wstring> BoxWatcher::Texts()
{
    EnterCriticalSection(&lock_);
    std::vector<std::wstring> copy = texts_;
    LeaveCriticalSection(&lock_);
    return copy;
}

DWORD WINAPI BoxWatcher::Run(void* param)
{
    BoxWatcher* self = static_cast<BoxWatcher*>(param);
    HWND last = nullptr;
    while (WaitForSingleObject(self->stop_, 20) == WAIT_TIMEOUT) {
        BoxSearch search = {GetCurrentProcessId(), nullptr};
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (!search.box)
            continue;
        // Text is recorded only when a different box appears, so repeated polls of one box add a
        // single entry.
        if (search.box != last) {
            std::wstring text;
            EnumChildWindows(search.box, CollectText, reinterpret_cast<LPARAM>(&text));
            EnterCriticalSection(&self->lock_);
            self->texts_.push_back(text);
            LeaveCriticalSection(&self->lock_);
            last = search.box;
        }
        // The click is posted on every 20 ms poll while the box stays visible. button_ must be an
        // id that exists on the box, such as IDNO or IDCANCEL.
        PostMessageW(search.box, WM_COMMAND, MAKEWPARAM(self->button_, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(search.box, self->button_)));
    }
    return 0;
}
