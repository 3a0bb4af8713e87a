// Finding, reading and answering the dialogs and message boxes of a process
// from a thread of its own, the way a user would.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Handles every message waiting for this thread; a quit message among them
// is dropped, as the test goes on.
void PumpMessages();

// The visible dialogs ("#32770") of a process, top-level only.
std::vector<HWND> VisibleDialogsOf(DWORD processId);
// The first top-level window of a process with the class name, or null.
HWND TopWindowOf(DWORD processId, const wchar_t* className);
// The static texts of a dialog, joined by spaces.
std::wstring StaticTexts(HWND dialog);
// The dialog's child windows as "class id text" lines (for failure output).
std::wstring DescribeChildren(HWND dialog);

// What a dialog or message box showed when it was first seen.
struct SeenDialog {
    HWND window;
    std::wstring caption;
    std::wstring text;  // the static texts, joined by spaces
    int visits;         // how often the handler was called for it
    bool isBox;         // a message box: a dialog without an edit control
};

// Answers the modal dialogs and message boxes of this process and remembers
// what they showed.
class DialogDriver {
public:
    // handler runs on the driver's thread for every visible dialog of this
    // process, about every 20 ms while it stays open; visit counts from 0.
    // Without a handler each dialog is answered with button.
    using Handler = std::function<void(HWND dialog, int visit)>;
    explicit DialogDriver(Handler handler);
    explicit DialogDriver(int button);
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    std::vector<SeenDialog> Seen();
    // The texts of the message boxes only (dialogs without an edit control).
    std::vector<std::wstring> BoxTexts();
    // Whether a dialog with this caption has been seen.
    bool Saw(const std::wstring& caption);

private:
    static DWORD WINAPI Run(void* self);
    void Poll();

    Handler handler_;
    HANDLE thread_ = nullptr;
    HANDLE stop_ = nullptr;
    CRITICAL_SECTION lock_;
    std::vector<SeenDialog> seen_;
};

// A handler that runs action once for each dialog with the caption, and
// leaves the others alone. The action talks to the dialog
// with SendMessage, which the dialog's own loop answers.
DialogDriver::Handler ActOn(const std::wstring& caption, std::function<void(HWND dialog)> action);

// Presses button in every message box and dialog of this process for as long
// as it stays open, and remembers their texts.
class BoxWatcher {
public:
    explicit BoxWatcher(int button);
    // The static texts of every box and dialog seen, in order.
    std::vector<std::wstring> Texts();

private:
    DialogDriver driver_;
};

// Helpers for handlers: they talk to the dialog's thread by messages.
// A button's click, as the button reports it to the dialog: sent (handled
// before it returns), or posted for a handler that must not wait on a
// dialog the button opens.
void PressButton(HWND dialog, int button);
void ClickButton(HWND dialog, int button);
void SetControlText(HWND dialog, int control, const wchar_t* text);
// The whole text of a window or control, of this process or another.
std::wstring WindowText(HWND window);
std::wstring ControlText(HWND dialog, int control);
bool HasControl(HWND dialog, int control);
// Picks the combo entry at index and tells the dialog, as a user's pick does.
void PickComboEntry(HWND dialog, int control, int index);
