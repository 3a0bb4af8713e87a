// The main window's Find: the modeless dialog over the channel list, at most
// one at a time, and the registered message through which it reports.
#pragma once

#include <windows.h>
#include <commdlg.h>

class ReportList;

class ListFind {
public:
    // Registers the dialog's message; once, as the window is made.
    void Register() { message_ = RegisterWindowMessageW(FINDMSGSTRINGW); }

    // Opens the dialog over list, owned by owner; an open one stays where it is.
    void Open(ReportList& list, HWND owner);
    // Handles message when it is the dialog's (Find Next, or closed, after
    // which the list gets the focus back); false for any other message.
    bool OnMessage(UINT message, LPARAM lParam, ReportList& list);

    // The open dialog, or null: the message loop hands it its keys.
    HWND Dialog() const { return dialog_; }

private:
    UINT message_ = 0;
    HWND dialog_ = nullptr;
};
