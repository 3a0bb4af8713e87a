// Helpers of the view-command tests: a watcher thread that finds a dialog of
// the test's thread and works its controls while the dialog runs its own
// loop, and the clipboard text.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Watches the windows of the creating thread from a thread of its own.
// Once a visible dialog ("#32770") with the given caption appears (any
// caption when empty), calls action with it on the watcher thread; the
// action talks to the dialog with SendMessage, which the dialog's own loop
// answers. When the action leaves the dialog open, it is cancelled.
class DialogActor {
public:
    DialogActor(const std::wstring& caption, std::function<void(HWND)> action);
    ~DialogActor();
    DialogActor(const DialogActor&) = delete;
    DialogActor& operator=(const DialogActor&) = delete;

    // Waits for the watcher to finish; true when the action ran.
    bool Finish();

private:
    static DWORD WINAPI Run(void* self);
    std::wstring caption_;
    std::function<void(HWND)> action_;
    DWORD thread_ = 0;
    HANDLE watcher_ = nullptr;
    volatile LONG acted_ = 0;
    volatile LONG stop_ = 0;
};

// A button press the way the dialog's own button reports it.
void PressButton(HWND dialog, int control);
// The dialog's child windows as "class id text" lines (for failure output).
std::wstring DescribeChildren(HWND dialog);

// The clipboard's CF_UNICODETEXT, and whether it had any.
bool ClipboardText(std::wstring* text);
