/*
 * Wraps the requests for one notification-area icon. Attach stores the window, callback message
 * and menu that later requests use, and Prepare fills the fields every request shares.
 * AddOrUpdate, SetTip and Remove then send NIM_ADD, NIM_MODIFY or NIM_DELETE through notify_, with
 * added_ tracking whether an add was sent. SetTip and Remove do nothing before that, and
 * OnTrayMessage opens the menu only for a right button or the context-menu key.
 */
#include "app/window/tray_icon.h"

#include <string.h>

#include "util/strings.h"

void TrayIconHolder::Attach(HWND window, UINT callbackMessage, HMENU menu)
{
    window_ = window;
    callbackMessage_ = callbackMessage;
    menu_ = menu;
}

void TrayIconHolder::Prepare(NOTIFYICONDATAW* data) const
{
    // Zeroing first leaves every field that uFlags does not name empty, so each request carries
    // only the window, the id and what its caller sets.
    memset(data, 0, sizeof(*data));
    data->cbSize = sizeof(*data);
    data->hWnd = window_;
    data->uID = iconId_;
}

void TrayIconHolder::AddOrUpdate(HICON icon)
{
    NOTIFYICONDATAW data;
    Prepare(&data);
    data.hIcon = icon;
    // Only the first call adds the icon and registers the callback message. Later calls change
    // just the icon. added_ becomes true whatever notify_ returns.
    if (!added_) {
        data.uFlags = NIF_ICON | NIF_MESSAGE;
        data.uCallbackMessage = callbackMessage_;
        notify_(NIM_ADD, &data);
        added_ = true;
        return;
    }
    data.uFlags = NIF_ICON;
    notify_(NIM_MODIFY, &data);
}

void TrayIconHolder::SetTip(const wchar_t* text)
{
    if (!added_)
        return;
    NOTIFYICONDATAW data;
    Prepare(&data);
    data.uFlags = NIF_TIP;
    // The tooltip is cut to the length of szTip in characters, not bytes.
    CopyBounded(data.szTip, text, static_cast<int>(sizeof(data.szTip) / sizeof(data.szTip[0])));
    notify_(NIM_MODIFY, &data);
}

void TrayIconHolder::Remove()
{
    if (!added_)
        return;
    NOTIFYICONDATAW data;
    Prepare(&data);
    notify_(NIM_DELETE, &data);
    added_ = false;
}

void TrayIconHolder::OnTrayMessage(UINT mouseMessage)
{
    if (mouseMessage == WM_RBUTTONDOWN || mouseMessage == WM_CONTEXTMENU)
        ShowTrayMenu();
}

void TrayIconHolder::ShowTrayMenu()
{
    if (!menu_)
        return;
    POINT at = {};
    GetCursorPos(&at);
    // Without the window in front the menu would not close when the user
    // clicks elsewhere.
    SetForegroundWindow(window_);
    // TPM_BOTTOMALIGN puts the menu's bottom edge at the cursor, so it opens upward from the
    // taskbar. The chosen command goes to window_ as a message.
    TrackPopupMenu(menu_, TPM_BOTTOMALIGN, at.x, at.y, 0, window_, nullptr);
    PostMessageW(window_, WM_NULL, 0, 0);
}
