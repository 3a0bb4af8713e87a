// The notification-area icon and the About box through the real main
// window: the option, closing, reopening, Exit, and what the shell holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/window/main_window.h"
#include "resources/resource.h"
#include "tests/support/dialogs.h"

namespace {

// The icon as the shell was asked to keep it: every request of the window's
// holder is recorded, then passed on.
bool requestedIcon = false;
// Parallel records of each request, holding the data copied at the call and the message kind.
// requestedIcon follows the last add or delete.
std::vector<NOTIFYICONDATAW> requests;
std::vector<DWORD> requestKinds;

BOOL WINAPI RecordAndPass(DWORD message, NOTIFYICONDATAW* data)
{
    // The data is copied before it is passed to the real shell call, so the shell's state matches
    // the record.
    requests.push_back(*data);
    requestKinds.push_back(message);
    if (message == NIM_ADD)
        requestedIcon = true;
    else if (message == NIM_DELETE)
        requestedIcon = false;
    return Shell_NotifyIconW(message, data);
}

// Wine has a notification area only with its desktop shell running.
bool ShellHasTray()
{
    // Finds the taskbar window by class name; without it, the shell holds no icon.
    return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr;
}

// Whether the shell has an icon of window with id 0: changing nothing
// succeeds only for an icon it knows.
bool ShellHasIcon(HWND window)
{
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = 0;
    // NIM_MODIFY with no flags changes nothing, so it succeeds only when the shell knows the icon
    // for this window and id 0.
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// The icon is there (or not) by every account: the window's, the requests
// made, and the shell's where it has a notification area.
::testing::AssertionResult IconPresent(MainWindow& window, HWND handle, bool expected)
{
    const bool held = window.Tray().IsAdded();
    // Without a notification area, the shell is taken to agree, so only the window's account and
    // the requests decide.
    const bool shell = ShellHasTray() ? ShellHasIcon(handle) : expected;
    if (held == expected && requestedIcon == expected && shell == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "held " << held << ", requested " << requestedIcon << ", shell " << shell;
}

class MainWindowTrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MainWindowOptions options;
        options.noSaveLoad = true;
        window_.reset(new MainWindow(options));
        ASSERT_TRUE(window_->CreateMainWindow());
        handle_ = window_->Handle();
        // The records are cleared after creation but before the notify function is set and the
        // window is shown. Tests therefore see only the requests made from here on.
        requests.clear();
        requestKinds.clear();
        requestedIcon = false;
        window_->Tray().SetNotifyFunction(RecordAndPass);
        ShowWindow(handle_, SW_SHOW);
        PumpMessages();
    }
    void TearDown() override
    {
        // Deleting the window object must remove the icon. The record is checked, and so is the
        // shell where a tray exists.
        window_.reset();
        PumpMessages();
        // The icon goes with the window object, whichever way it ended.
        EXPECT_FALSE(requestedIcon);
        if (ShellHasTray()) {
            EXPECT_FALSE(ShellHasIcon(handle_));
        }
    }

    void Command(int command)
    {
        // Sent with notify code 0, the way a menu command arrives.
        SendMessageW(handle_, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        PumpMessages();
    }
    void TrayMouse(UINT mouseMessage)
    {
        // The lParam carries the mouse message, as the shell does for tray callbacks.
        SendMessageW(handle_, MsgTrayNotify, 0, mouseMessage);
        PumpMessages();
    }
    bool Checked(int command)
    {
        return (GetMenuState(window_->MainMenu(), command, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }

    std::unique_ptr<MainWindow> window_;
    HWND handle_ = nullptr;
};

TEST_F(MainWindowTrayTest, OptionAddsAndRemovesTheIconAtOnce)
{
    EXPECT_TRUE(IconPresent(*window_, handle_, false));

    Command(IDM_TRAY_ICON);
    EXPECT_TRUE(Checked(IDM_TRAY_ICON));
    EXPECT_TRUE(IconPresent(*window_, handle_, true));
    // Turning the option on must produce exactly an add with the window, callback message and an
    // icon, then a modify that sets the tip. Turning it off adds one delete.
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(static_cast<DWORD>(NIM_ADD), requestKinds[0]);
    EXPECT_EQ(handle_, requests[0].hWnd);
    EXPECT_EQ(MsgTrayNotify, requests[0].uCallbackMessage);
    EXPECT_NE(nullptr, requests[0].hIcon);
    EXPECT_EQ(static_cast<DWORD>(NIM_MODIFY), requestKinds[1]);
    EXPECT_STREQ(L"Tallowmere", requests[1].szTip);

    Command(IDM_TRAY_ICON);
    EXPECT_FALSE(Checked(IDM_TRAY_ICON));
    EXPECT_TRUE(IconPresent(*window_, handle_, false));
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ(static_cast<DWORD>(NIM_DELETE), requestKinds[2]);
}

TEST_F(MainWindowTrayTest, CloseHidesAndTheIconBringsTheWindowBack)
{
    Command(IDM_TRAY_ICON);
    // With the icon option on, WM_CLOSE hides the window instead of destroying it.
    SendMessageW(handle_, WM_CLOSE, 0, 0);
    PumpMessages();
    ASSERT_TRUE(IsWindow(handle_));
    EXPECT_FALSE(IsWindowVisible(handle_));
    EXPECT_TRUE(IconPresent(*window_, handle_, true));

    TrayMouse(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(IsWindowVisible(handle_));

    SendMessageW(handle_, WM_CLOSE, 0, 0);
    PumpMessages();
    EXPECT_FALSE(IsWindowVisible(handle_));
    Command(IDM_OPEN_FROM_TRAY);
    EXPECT_TRUE(IsWindowVisible(handle_));

    ShowWindow(handle_, SW_MINIMIZE);
    PumpMessages();
    // IDM_OPEN_FROM_TRAY also restores a minimized window.
    Command(IDM_OPEN_FROM_TRAY);
    EXPECT_FALSE(IsIconic(handle_));
    EXPECT_TRUE(IsWindowVisible(handle_));

    // Other mouse messages over the icon change nothing.
    SendMessageW(handle_, WM_CLOSE, 0, 0);
    PumpMessages();
    TrayMouse(WM_LBUTTONDOWN);
    TrayMouse(WM_MOUSEMOVE);
    EXPECT_FALSE(IsWindowVisible(handle_));
    EXPECT_TRUE(IconPresent(*window_, handle_, true));
}

TEST_F(MainWindowTrayTest, WithoutTheOptionCloseEndsTheProgram)
{
    SendMessageW(handle_, WM_CLOSE, 0, 0);
    PumpMessages();
    // Without the option, closing destroys the window.
    EXPECT_FALSE(IsWindow(handle_));
}

TEST_F(MainWindowTrayTest, TrayMenuExitEndsTheProgram)
{
    Command(IDM_TRAY_ICON);
    SendMessageW(handle_, WM_CLOSE, 0, 0);
    PumpMessages();
    HMENU menu = window_->TrayMenu();
    ASSERT_NE(nullptr, menu);
    // The tray menu has three items, with open first and Exit last. Exit destroys the window even
    // though closing only hides it.
    ASSERT_EQ(3, GetMenuItemCount(menu));
    EXPECT_EQ(static_cast<UINT>(IDM_OPEN_FROM_TRAY), GetMenuItemID(menu, 0));
    EXPECT_EQ(static_cast<UINT>(IDM_EXIT), GetMenuItemID(menu, 2));

    Command(IDM_EXIT);
    EXPECT_FALSE(IsWindow(handle_));
}

void CALLBACK CloseMenu(HWND, UINT, UINT_PTR timer, DWORD)
{
    // Runs inside the popup menu's modal loop, and ending the menu lets the right-click handler
    // return.
    KillTimer(nullptr, timer);
    EndMenu();
}

bool menuSeen = false;

LRESULT CALLBACK WatchMenus(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // A WM_INITMENUPOPUP sent to a window of this thread shows that a popup menu opened.
    if (code == HC_ACTION && call->message == WM_INITMENUPOPUP)
        menuSeen = true;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(MainWindowTrayTest, RightClickShowsTheTrayMenu)
{
    Command(IDM_TRAY_ICON);
    menuSeen = false;
    // The hook covers only this thread and is removed once the menu has ended.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, WatchMenus, nullptr, GetCurrentThreadId());
    SetTimer(nullptr, 0, 1, CloseMenu);
    TrayMouse(WM_RBUTTONDOWN);
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(menuSeen);
    EXPECT_TRUE(IsWindow(handle_));
}

// The About command shows the stored product line and web address.
std::wstring aboutProduct, aboutLink, aboutCaption;

void CALLBACK ReadAbout(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    // The timer fires in the About box's modal loop, where the dialog is the active window. After
    // its texts are read, OK closes it, so Command returns.
    HWND dialog = GetActiveWindow();
    aboutCaption = WindowText(dialog);
    aboutProduct = ControlText(dialog, IDC_ABOUT_PRODUCT);
    aboutLink = ControlText(dialog, IDC_ABOUT_LINK);
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(MainWindowTrayTest, AboutCommandShowsProductAndAddress)
{
    aboutCaption.clear();
    SetTimer(nullptr, 0, 1, ReadAbout);
    Command(IDM_ABOUT);
    EXPECT_EQ(L"Tallowmere", aboutCaption);
    // The product line must begin with the program name and the build's version string, and the
    // link with an https address.
    EXPECT_EQ(0u, aboutProduct.find(L"Tallowmere v" TALLOWMERE_VERSION_STRING)) << aboutProduct;
    EXPECT_EQ(0u, aboutLink.find(L"https://")) << aboutLink;
    EXPECT_TRUE(IsWindow(handle_));
}

}  // namespace
