// Helpers for tests that create real windows and dialogs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "tests/support/dialogs.h"

class DialogBase;

// Shows dialog modally over parent and, once the dialog exists, calls
// action with its handle from a timer of the dialog's own message loop.
// action is expected to close the dialog; when it stays open, it is ended
// with -1 and *stayedOpen (if given) is set. Returns DoModal's result.
bool RunModal(DialogBase& dialog, HWND parent, const std::function<void(HWND)>& action,
              bool* stayedOpen = nullptr);

// Presses a push button the way a click does (BM_CLICK).
void Click(HWND dialog, int control);

// The rectangle of a child in its parent's client coordinates.
RECT ChildRect(HWND child);

// What a window shows from outside once its own procedure has handled
// WM_DESTROY, and then WM_NCDESTROY (seen through a subclass): the value of
// its object slot, and the answer to probe sent at that moment.
struct TeardownWatch {
    int slot;
    UINT probe;
    LONG_PTR slotAfterDestroy = -1;
    LRESULT probeAfterDestroy = -1;
    LONG_PTR slotAfterNcDestroy = -1;
    LRESULT probeAfterNcDestroy = -1;
};
// Watches window until it is destroyed; watch must live that long.
bool WatchTeardown(HWND window, TeardownWatch* watch);
