/*
 * Turns Win32 error codes into texts and delivers them to a message box or a standard handle.
 * MessageTableText asks FormatMessageW through FormatFrom, first in the user's default language
 * and then in any; SystemErrorText puts netmsg.dll's table in front for network codes;
 * FormatErrorText builds "Error <n>: <text>" on top of that, and ShowErrorBox, WriteErrorLine and
 * FormatErrorOnOneLine all start from it. Each buffer is capped at kErrorTextChars.
 */
#include "util/errors.h"

#include <stdlib.h>

#include "util/paths.h"
#include "util/strings.h"
#include "util/system_library.h"

namespace {

HMODULE LoadNetworkMessages()
{
    return LoadSystemLibrary(L"netmsg.dll", LOAD_LIBRARY_AS_DATAFILE);
}

// The system allocates the text, so its length is not bounded by out; returns 1 after copying at
// most size - 1 characters, 0 when FormatMessageW found nothing, and frees the system's buffer in
// both cases.
int FormatFrom(DWORD flags, HMODULE module, DWORD code, DWORD language, wchar_t* out, int size)
{
    wchar_t* text = nullptr;
    // Inserts are ignored: the caller has no arguments for messages with "%1".
    const DWORD length = FormatMessageW(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        module, code, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || !text) {
        if (text)
            LocalFree(text);
        return 0;
    }
    CopyBounded(out, text, size);
    LocalFree(text);
    return 1;
}

// Appends src after the text already in out, bounded by size.
void AppendBounded(wchar_t* out, int size, const wchar_t* src)
{
    const int used = static_cast<int>(wcslen(out));
    // Nothing is appended once out already holds size - 1 characters; otherwise CopyBounded gets
    // only the room left, so with size 10 and 6 characters used, at most 3 more are copied and the
    // terminator stays inside the buffer.
    if (used < size - 1)
        CopyBounded(out + used, src, size - used);
}

// The length of text without the line break and spaces the system's texts end with.
int LengthWithoutLineEnd(const wchar_t* text)
{
    int length = static_cast<int>(wcslen(text));
    // Only the end is trimmed; line breaks inside the text stay.
    while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L' '))
        --length;
    return length;
}

} // namespace

int MessageTableText(HMODULE module, DWORD code, wchar_t* out, int size)
{
    if (!out || size < 1)
        return 0;
    if (size > kErrorTextChars)
        size = kErrorTextChars;
    out[0] = L'\0';

    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | (module ? FORMAT_MESSAGE_FROM_HMODULE : 0);
    // MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT) asks for the user's default language; language 0
    // lets FormatMessageW pick from its own order.
    int found = FormatFrom(flags, module, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), out, size);
    // Without a table in the user's language, any language beats no text.
    if (!found)
        found = FormatFrom(flags, module, code, 0, out, size);
    if (!found)
        out[0] = L'\0';
    return found;
}

int SystemErrorText(DWORD code, wchar_t* out, int size)
{
    // Network codes: netmsg.dll's table too; if it cannot be loaded, the system's only.
    HMODULE network = (code >= 2100 && code <= 2999) ? LoadNetworkMessages() : nullptr;
    const int found = MessageTableText(network, code, out, size);
    // The text has already been copied into out, so the module can go.
    if (network)
        FreeLibrary(network);
    return found;
}

void FormatErrorText(DWORD code, wchar_t* out, int size)
{
    if (!out || size < 1)
        return;
    if (size > kErrorTextChars)
        size = kErrorTextChars;

    wchar_t number[16];
    // The code is read as a signed int, so a value above 0x7FFFFFFF such as 0x80070005 prints as
    // -2147024891; the long long lets -2147483648 be negated without overflow, and its 11
    // characters plus terminator fit in number.
    long long value = static_cast<int>(code);
    wchar_t digits[16];
    int count = 0;
    const bool negative = value < 0;
    if (negative)
        value = -value;
    // Digits come out lowest first and are copied back in reverse.
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    int at = 0;
    if (negative)
        number[at++] = L'-';
    while (count > 0)
        number[at++] = digits[--count];
    number[at] = L'\0';

    wchar_t text[kErrorTextChars];
    // The result is ignored: with no system text, text is empty and the line ends after "Error
    // <n>: ".
    SystemErrorText(code, text, kErrorTextChars);

    // Each piece goes through the bounded copies, so a small size cuts the line at size - 1
    // characters.
    CopyBounded(out, L"Error ", size);
    AppendBounded(out, size, number);
    AppendBounded(out, size, L": ");
    AppendBounded(out, size, text);
}

void FormatErrorOnOneLine(DWORD code, wchar_t* out, int size)
{
    FormatErrorText(code, out, size);
    // FormatErrorText returns before writing for the same inputs, so out is only touched when it
    // holds a text.
    if (!out || size < 1)
        return;
    // Trailing breaks are cut first, so none turns into a trailing space; the breaks and tabs left
    // inside become single spaces.
    const int length = LengthWithoutLineEnd(out);
    out[length] = L'\0';
    for (int i = 0; i < length; ++i) {
        if (out[i] == L'\r' || out[i] == L'\n' || out[i] == L'\t')
            out[i] = L' ';
    }
}

void ShowErrorBox(HWND owner, DWORD code)
{
    if (code == 0)
        code = GetLastError();
    wchar_t message[kErrorTextChars];
    FormatErrorText(code, message, kErrorTextChars);
    MessageBoxW(owner, message, L"Error", MB_OK | MB_ICONWARNING);
}

void WriteErrorLine(DWORD code)
{
    wchar_t message[kErrorTextChars];
    FormatErrorText(code, message, kErrorTextChars);
    WriteErrorText(message);
}

void WriteErrorText(const wchar_t* text)
{
    WriteStandardLine(STD_ERROR_HANDLE, text);
}

void WriteOutputText(const wchar_t* text)
{
    WriteStandardLine(STD_OUTPUT_HANDLE, text);
}

void WriteStandardLine(DWORD which, const wchar_t* text)
{
    HANDLE out = GetStdHandle(which);
    if (out == nullptr || out == INVALID_HANDLE_VALUE || !text)
        return;
    // The system's text ends with its own line break; the line gets one.
    const int length = LengthWithoutLineEnd(text);
    // A console shows UTF-8 bytes in its own code page: it gets the
    // characters themselves.
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console, which takes the UTF-16 characters as they are.
    if (GetConsoleMode(out, &mode)) {
        DWORD written = 0;
        if (length > 0)
            WriteConsoleW(out, text, static_cast<DWORD>(length), &written, nullptr);
        WriteConsoleW(out, L"\r\n", 2, &written, nullptr);
        return;
    }
    // One UTF-16 unit gives at most 3 UTF-8 bytes (a surrogate pair gives 4 for two units), plus 2
    // for CRLF and 1 spare; 10 characters get 33 bytes. The conversion is limited to room - 2 so
    // CRLF always fits, and a failed conversion (0) writes only CRLF.
    const int room = length * 3 + 3;
    char* bytes = static_cast<char*>(malloc(static_cast<size_t>(room)));
    if (!bytes)
        return;
    int count = length > 0 ? WideCharToMultiByte(CP_UTF8, 0, text, length, bytes, room - 2, nullptr, nullptr) : 0;
    bytes[count++] = '\r';
    bytes[count++] = '\n';
    DWORD written = 0;
    WriteFile(out, bytes, static_cast<DWORD>(count), &written, nullptr);
    free(bytes);
}
