/*
 * Keeps one status line on standard error when that is a console, and rewrites it in place after a
 * carriage return. StandardErrorConsole decides once, when it is built, whether there is a
 * console. ProgressLine remembers the text on screen so that it can skip an unchanged text, limit
 * how often it rewrites, and blank the tail of a longer old text.
 */
#include "app/cli/progress_line.h"

#include <stdio.h>
#include <wchar.h>

#include "resources/resource.h"
#include "settings/language_file.h"

StandardErrorConsole::StandardErrorConsole()
{
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails for a file or a pipe, so redirected standard error shows no progress.
    if (handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode))
        console_ = handle;
}

void StandardErrorConsole::Write(const wchar_t* text, int length)
{
    if (!console_)
        return;
    DWORD written = 0;
    WriteConsoleW(console_, text, static_cast<DWORD>(length), &written, nullptr);
}

void ProgressLine::Show(int done, int total, int failed, DWORD tick)
{
    if (!console_)
        return;
    wchar_t text[128];
    const int length = _snwprintf(text, 127, Text(IDS_COMPUTERS_PROGRESS), done, total, failed);
    text[127] = L'\0';
    if (length <= 0)
        return;
    if (shownLength_ > 0 && wcscmp(text, shown_) == 0)
        return;
    // Unsigned subtraction keeps the interval right when GetTickCount wraps past zero.
    if (written_ && tick - lastTick_ < kProgressIntervalMs)
        return;
    // Back to the start, the new text, and blanks over the rest of a longer old one.
    wchar_t line[1 + 2 * 128];
    int used = 0;
    line[used++] = L'\r';
    wmemcpy(line + used, text, static_cast<size_t>(length));
    used += length;
    // For example, an old text of 40 characters and a new one of 38 need 2 blanks. The line holds
    // at most 1 + 127 + 127 characters.
    for (int i = length; i < shownLength_; ++i)
        line[used++] = L' ';
    console_->Write(line, used);
    wmemcpy(shown_, text, static_cast<size_t>(length) + 1);
    shownLength_ = length;
    written_ = true;
    lastTick_ = tick;
}

void ProgressLine::Clear()
{
    if (!console_ || shownLength_ == 0)
        return;
    wchar_t line[1 + 128 + 1];
    int used = 0;
    line[used++] = L'\r';
    for (int i = 0; i < shownLength_; ++i)
        line[used++] = L' ';
    // The second carriage return puts the cursor back at the start, so the next line writes over
    // the blanks.
    line[used++] = L'\r';
    console_->Write(line, used);
    shownLength_ = 0;
    shown_[0] = L'\0';
}
