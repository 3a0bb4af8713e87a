// The program's icon in the taskbar's notification area: adding, changing,
// removing it, and its menu.
#pragma once

#include <windows.h>
#include <shellapi.h>

class TrayIconHolder {
public:
    using NotifyFunction = BOOL(WINAPI*)(DWORD message, NOTIFYICONDATAW* data);

    TrayIconHolder() = default;
    // The icon does not outlive the program's window object.
    virtual ~TrayIconHolder() { Remove(); }
    TrayIconHolder(const TrayIconHolder&) = delete;
    TrayIconHolder& operator=(const TrayIconHolder&) = delete;

    // The window that receives callbackMessage (lParam: the mouse message)
    // and the menu's commands; menu may be null (no menu).
    void Attach(HWND window, UINT callbackMessage, HMENU menu);

    // Adds the icon, or changes it when it is already there. The icon counts
    // as added even when the shell refused it.
    void AddOrUpdate(HICON icon);
    // The tooltip; only while the icon is added.
    void SetTip(const wchar_t* text);
    void Remove();
    bool IsAdded() const { return added_; }

    // Right button or context-menu key over the icon: the menu.
    virtual void OnTrayMessage(UINT mouseMessage);
    // The menu at the mouse position, above the cursor.
    virtual void ShowTrayMenu();

    // Where the requests go; Shell_NotifyIconW unless a test records them.
    void SetNotifyFunction(NotifyFunction notify) { notify_ = notify; }

private:
    void Prepare(NOTIFYICONDATAW* data) const;

    HWND window_ = nullptr;
    UINT iconId_ = 0;
    UINT callbackMessage_ = 0;
    bool added_ = false;
    HMENU menu_ = nullptr;
    NotifyFunction notify_ = Shell_NotifyIconW;
};
