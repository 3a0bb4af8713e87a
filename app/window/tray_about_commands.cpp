// The notification-area icon and the About box of the main window.
#include "app/dialogs/about_dialog.h"
#include "app/window/main_window.h"
#include "app/window/main_window_rules.h"
#include "app/dialogs/scrambled_text.h"

void MainWindow::UpdateTrayIcon()
{
    // Attach runs on every call, so the holder always has the current window handle and tray menu
    // before it adds, changes or removes the icon.
    tray_.Attach(Handle(), MsgTrayNotify, trayMenu_);
    // With the setting off the icon is removed. Remove does nothing when the icon was never added.
    if (!settings_.trayIcon) {
        tray_.Remove();
        return;
    }
    tray_.AddOrUpdate(smallIcon_);
    tray_.SetTip(kProductName);
}

void MainWindow::OnTrayNotify(LPARAM mouseMessage)
{
    switch (mouseMessage) {
    case WM_LBUTTONDBLCLK:
    case NIN_BALLOONUSERCLICK:
        ShowWindow(Handle(), SW_SHOWNORMAL);
        break;
    case WM_RBUTTONDOWN:
    case WM_CONTEXTMENU:
        // The menu's item states are updated before the holder opens it in OnTrayMessage below.
        UpdateMenuState(trayMenu_);
        break;
    default:
        break;
    }
    // Every mouse message is passed on. The holder itself opens the menu only for right button
    // down or the context-menu key.
    tray_.OnTrayMessage(static_cast<UINT>(mouseMessage));
}

void MainWindow::ShowAboutBox()
{
    AboutDialog about;
    // Both texts are filled by Unscramble into buffers of kAboutTextChars before the modal dialog
    // opens.
    Unscramble(about.productLine, kAboutTextChars, AboutProductBytes());
    Unscramble(about.linkText, kAboutTextChars, LinkAddressBytes());
    about.DoModal(Handle());
    channelList_.SetFocus();
}
