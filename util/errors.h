// System error texts and the one error box every user-visible failure uses.
#pragma once

#include <windows.h>

// Characters in an error text buffer, terminator included.
constexpr int kErrorTextChars = 1024;

// The system's message text for code in the user's default language, with the
// line break the system puts at its end. Codes 2100-2999 also search the
// network message table (netmsg.dll from the system folder). Returns 0 and
// leaves out empty when there is no text; a text longer than the buffer is
// cut to size - 1 characters.
int SystemErrorText(DWORD code, wchar_t* out, int size = kErrorTextChars);

// The text for code from module's message table (when module is not null)
// and then the system's, in the user's default language (any language when
// that has none). Same output rules as SystemErrorText.
int MessageTableText(HMODULE module, DWORD code, wchar_t* out, int size = kErrorTextChars);

// "Error %d: %s" with code as a signed decimal and its system text, cut to
// size - 1 characters (at most 1023).
void FormatErrorText(DWORD code, wchar_t* out, int size = kErrorTextChars);

// FormatErrorText on one line: the system's line breaks and tabs become
// spaces and none trail, so a script can split output at tabs and lines.
void FormatErrorOnOneLine(DWORD code, wchar_t* out, int size = kErrorTextChars);

// Shows FormatErrorText in a warning box captioned "Error" with one OK
// button, owned by owner. Code 0 means the calling thread's last error, read
// before anything else can change it. Returns when the box is closed.
void ShowErrorBox(HWND owner, DWORD code);

// Writes FormatErrorText as one line of UTF-8 text to standard error, for
// the command line, where no box is shown (to a console, as its characters).
// Nothing when there is none.
void WriteErrorLine(DWORD code);
// The same for any text; trailing spaces and line breaks become one CRLF.
void WriteErrorText(const wchar_t* text);
// One such line on standard output.
void WriteOutputText(const wchar_t* text);
// One such line on the standard handle which (STD_OUTPUT_HANDLE or
// STD_ERROR_HANDLE); nothing when the process has none.
void WriteStandardLine(DWORD which, const wchar_t* text);
