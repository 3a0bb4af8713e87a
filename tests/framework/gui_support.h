// Helpers for tests that create real windows and dialogs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

class DialogBase;

// Shows dialog modally over parent and, once the dialog exists, calls
// action with its handle from a timer of the dialog's own message loop.
// action is expected to close the dialog; when it stays open, it is ended
// with -1 and *stayedOpen (if given) is set. Returns DoModal's result.
bool RunModal(DialogBase& dialog, HWND parent, const std::function<void(HWND)>& action,
              bool* stayedOpen = nullptr);

// Presses a push button the way a click does (BM_CLICK).
void Click(HWND dialog, int control);

// Handles every message waiting for this thread.
void PumpMessages();

std::wstring WindowText(HWND window);
std::wstring ItemText(HWND dialog, int control);

// The rectangle of a child in its parent's client coordinates.
RECT ChildRect(HWND child);

// A file of its own in the temporary folder, deleted at the end.
class TempFile {
public:
    explicit TempFile(const wchar_t* suffix);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const wchar_t* Path() const { return path_.c_str(); }
    // Writes text as UTF-16 with its byte-order mark.
    void WriteUnicode(const std::wstring& text) const;
    std::string Bytes() const;
    // The file's text, decoded from UTF-16 when it has the mark.
    std::wstring Text() const;
    void Remove() const;

private:
    std::wstring path_;
};
