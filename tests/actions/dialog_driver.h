// Answers the modal dialogs and message boxes of this process from a thread
// of its own, the way a user would, and remembers what they showed.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// What a dialog or message box showed when it was first seen.
struct SeenDialog {
    HWND window;
    std::wstring caption;
    std::wstring text;  // the static texts, joined by spaces
    int visits;         // how often the handler was called for it
    bool isBox;         // a message box: a dialog without an edit control
};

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

private:
    static DWORD WINAPI Run(void* self);
    void Poll();

    Handler handler_;
    HANDLE thread_ = nullptr;
    HANDLE stop_ = nullptr;
    CRITICAL_SECTION lock_;
    std::vector<SeenDialog> seen_;
};

// Helpers for handlers: they talk to the dialog's thread by sent messages.
void ClickButton(HWND dialog, int button);
void SetControlText(HWND dialog, int control, const wchar_t* text);
std::wstring ControlText(HWND dialog, int control);
bool HasControl(HWND dialog, int control);
// Picks the combo entry at index and tells the dialog, as a user's pick does.
void PickComboEntry(HWND dialog, int control, int index);
