/*
 * Reads the clipboard's Unicode text, retrying the open for up to about one second (40 tries, 25
 * ms apart), and closes the clipboard again whenever opening it succeeded.
 */
#include "tests/support/clipboard.h"

#include <windows.h>

namespace {

bool OpenClipboardSoon()
{
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (OpenClipboard(nullptr))
            return true;
        Sleep(25);
    }
    return false;
}

}  // namespace

bool ClipboardText(std::wstring* text)
{
    text->clear();
    if (!OpenClipboardSoon())
        return false;
    bool found = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            *text = chars;
            found = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return found;
}
