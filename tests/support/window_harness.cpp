/*
 * Builds the program's main window inside the test process and drives it the way the running
 * program would. Messages go through the program's own loop routing, and commands and keys are
 * sent to its window. Results are read back from the list view, status bar, menu and toolbar.
 * Every action ends in Pump, which keeps draining messages until the window's background work is
 * no longer busy. The free functions at the end use the same settings file path that the program
 * computes.
 */
#include "tests/support/window_harness.h"

#include <commctrl.h>

#include "app/cli/command_line.h"
#include "app/app_modes.h"
#include "app/cli/command_request.h"
#include "app/window/message_loop.h"
#include "resources/resource.h"
#include "settings/config_store.h"
#include "tests/support/files.h"
#include "tests/support/list_window.h"
#include "tests/support/text.h"

// The constructor parses the text into a request and window options exactly as the program does,
// then loads the main accelerator table and creates the window. When creation fails or show is
// false, it returns early: the window is not shown and no messages are pumped.
WindowHarness::WindowHarness(const wchar_t* commandLineText, bool show)
{
    // Read as the program reads it, so "/nosaveload" means what it means there.
    CommandLine commandLine;
    commandLine.Parse(commandLineText);
    CommandRequest request;
    ParseCommandRequest(commandLine, &request);
    std::unique_ptr<MainWindowOptions> options(new MainWindowOptions);
    WindowOptionsOf(request, options.get());
    window_.reset(new MainWindow(*options));
    // The table is kept for PumpQueued, which hands it to RouteLoopMessage so shortcut keys act as
    // they do in the program's loop.
    accelerators_ = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_ACCEL_MAIN));
    if (!window_->CreateMainWindow() || !show)
        return;
    // The window's own first show command is used instead of a fixed one, so the start state the
    // window chose applies.
    ShowWindow(window_->Handle(), window_->FirstShowCommand());
    UpdateWindow(window_->Handle());
    Settle();
}

void WindowHarness::Settle()
{
    // Activation and focus events of the display arrive a little later.
    const DWORD start = GetTickCount();
    // Ends after at most 2000 ms, or sooner once 100 ms pass with no input, posted, sent or paint
    // message. If messages keep arriving every 50 ms, it runs the full two seconds. Unsigned
    // subtraction keeps the elapsed time right across a GetTickCount wrap.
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
    // The window is destroyed while the MainWindow object still exists, and only then is the
    // object deleted. With window_ null, the final Pump makes one pass and returns.
    Close();
    window_.reset();
    Pump();
}

void WindowHarness::Pump()
{
    // Scans and changes run on their own threads; the tests look at the list they leave.
    for (;;) {
        // Each pass drains the queue first, because background work reports back through messages.
        // It then waits up to 20 ms for any message before asking Busy again.
        PumpQueued();
        if (!window_ || !window_->Work().Busy())
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

void WindowHarness::PumpQueued()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A quit message is dropped rather than ending the loop, so it cannot stop later pumping.
        if (msg.message == WM_QUIT)
            continue;
        // RouteLoopMessage gets the first say, as in the program's loop. Only messages it does not
        // consume are translated and dispatched, and routing stops once the window handle is gone.
        if (window_ && window_->Handle() && RouteLoopMessage(*window_, accelerators_, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void WindowHarness::Command(int command, int notifyCode)
{
    // SendMessageW runs the handler synchronously. The Pump after it waits out any background work
    // the command started.
    SendMessageW(Handle(), WM_COMMAND, MAKEWPARAM(command, notifyCode), 0);
    Pump();
}

void WindowHarness::Key(UINT virtualKey, bool control, bool shift)
{
    BYTE saved[256];
    GetKeyboardState(saved);
    BYTE pressed[256];
    memcpy(pressed, saved, sizeof(pressed));
    // Both the generic and the left-hand keys are set, so code reading either one sees Ctrl and
    // Shift as requested. Alt is forced up.
    pressed[VK_CONTROL] = control ? 0x80 : 0;
    pressed[VK_LCONTROL] = control ? 0x80 : 0;
    pressed[VK_SHIFT] = shift ? 0x80 : 0;
    pressed[VK_LSHIFT] = shift ? 0x80 : 0;
    pressed[VK_MENU] = 0;
    SetKeyboardState(pressed);
    // Keys go to the focused window, as real input would, and fall back to the list when nothing
    // has focus.
    HWND target = GetFocus();
    if (!target)
        target = List();
    const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    // lParam carries a repeat count of 1 and the scan code in bits 16 to 23. The key-up also sets
    // bit 30 (the key was down) and bit 31 (released), so it is 0xC0000001 | scan << 16.
    PostMessageW(target, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
    Pump();
    PostMessageW(target, WM_KEYUP, virtualKey, 1 | (scan << 16) | 0xC0000000u);
    Pump();
    // The saved state is restored with Ctrl and Shift cleared, so no modifier stays pressed after
    // a call, even one that was down before it.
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
    return ListCellText(List(), row, column);
}

std::vector<std::wstring> WindowHarness::Column(int column) const
{
    std::vector<std::wstring> texts;
    for (int row = 0; row < Rows(); ++row)
        texts.push_back(Cell(row, column));
    return texts;
}

int WindowHarness::RowOf(const std::wstring& channelName) const
{
    // Returns the first match, so with duplicate names the lowest row wins. An empty list yields
    // -1.
    for (int row = 0; row < Rows(); ++row)
        if (Cell(row, kColChannelName) == channelName)
            return row;
    return -1;
}

std::wstring WindowHarness::StatusText(int part) const
{
    wchar_t buffer[1024] = {};
    SendMessageW(window_->StatusBar().Handle(), SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

void WindowHarness::Select(const std::vector<int>& rows)
{
    LVITEMW none = {};
    none.stateMask = LVIS_SELECTED;
    // Item index -1 applies to every item, and a zero state under the LVIS_SELECTED mask clears
    // all selections. After that, exactly the listed rows are selected.
    SendMessageW(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    for (int row : rows) {
        LVITEMW item = {};
        item.state = LVIS_SELECTED;
        item.stateMask = LVIS_SELECTED;
        SendMessageW(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    Pump();
}

void WindowHarness::SelectAll()
{
    std::vector<int> rows;
    for (int row = 0; row < Rows(); ++row)
        rows.push_back(row);
    Select(rows);
}

bool IsItemGrey(HMENU menu, int command)
{
    const UINT state = GetMenuState(menu, static_cast<UINT>(command), MF_BYCOMMAND);
    // GetMenuState returns -1 when no item has the command, and that counts as not grey and not
    // checked.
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
    // A command missing from the menu reports false, and so does one that is either greyed or
    // disabled.
    return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

bool WindowHarness::MenuChecked(int command) const
{
    return IsItemChecked(window_->MainMenu(), command);
}

bool WindowHarness::ButtonEnabled(int command) const
{
    return SendMessageW(window_->Toolbar().Handle(), TB_ISBUTTONENABLED, static_cast<WPARAM>(command), 0) != 0;
}

// ---- Settings file ----------------------------------------------------------------

std::wstring SettingsPath()
{
    wchar_t path[kConfigPathChars];
    SettingsFileName(path, kConfigPathChars);
    return path;
}

void RemoveSettingsFile()
{
    DeleteFileW(SettingsPath().c_str());
}

bool SettingsFileExists()
{
    return FileExists(SettingsPath());
}

void WriteSetting(const wchar_t* key, const wchar_t* value)
{
    // Values go to the "General" section. ReadSetting reads the same section and returns an empty
    // string for a missing key.
    WritePrivateProfileStringW(L"General", key, value, SettingsPath().c_str());
}

std::wstring ReadSetting(const wchar_t* key)
{
    wchar_t buffer[8192] = {};
    GetPrivateProfileStringW(L"General", key, L"", buffer, 8192, SettingsPath().c_str());
    return buffer;
}

std::wstring ColumnsValue(const std::vector<std::pair<int, int>>& entries)
{
    std::wstring text;
    wchar_t pair[4];
    for (const auto& entry : entries) {
        for (int value : {entry.first, entry.second}) {
            // Each number contributes its low byte and then its next byte as two hex digits,
            // joined by spaces. For example, {(300, 2)} gives "2C 01 02 00". Bits above 16 are
            // dropped, and the four-character buffer holds two digits plus the terminator.
            for (int byte : {value & 0xFF, (value >> 8) & 0xFF}) {
                swprintf(pair, 4, L"%02X", byte);
                text += (text.empty() ? L"" : L" ") + std::wstring(pair);
            }
        }
    }
    return text;
}

std::wstring SettingsFileText()
{
    return TextOfBytes(ReadFileBytes(SettingsPath()));
}
