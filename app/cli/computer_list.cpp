#include "app/cli/computer_list.h"

#include <stdlib.h>
#include <string.h>

#include "util/handles.h"

namespace {

bool IsBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t';
}

// Adds the name on one line, if the line holds one.
bool TakeLine(const wchar_t* line, int length, StringList* names)
{
    while (length > 0 && IsBlank(*line)) {
        ++line;
        --length;
    }
    while (length > 0 && IsBlank(line[length - 1]))
        --length;
    if (length == 0 || line[0] == L'#' || line[0] == L';')
        return true;
    StringBuffer name;
    return name.Assign(line, length) && names->Add(name.Value()) >= 0;
}

// Lines end at LF, CR or both; the empty lines between are skipped anyway.
DWORD TakeLines(const wchar_t* text, int length, StringList* names)
{
    StringList found;
    int start = 0;
    for (int i = 0; i <= length; ++i) {
        if (i < length && text[i] == L'\0')
            return ERROR_NO_UNICODE_TRANSLATION;
        if (i < length && text[i] != L'\n' && text[i] != L'\r')
            continue;
        if (!TakeLine(text + start, i - start, &found))
            return ERROR_NOT_ENOUGH_MEMORY;
        start = i + 1;
    }
    for (int i = 0; i < found.Count(); ++i) {
        if (names->Add(found.Get(i)) < 0)
            return ERROR_NOT_ENOUGH_MEMORY;
    }
    return 0;
}

}  // namespace

DWORD ParseComputerList(const unsigned char* bytes, DWORD size, StringList* names)
{
    if (size > kComputerListMaxBytes)
        return ERROR_FILE_TOO_LARGE;
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        if (size % 2 != 0)
            return ERROR_NO_UNICODE_TRANSLATION;
        const int length = static_cast<int>((size - 2) / 2);
        wchar_t* text = static_cast<wchar_t*>(malloc((static_cast<size_t>(length) + 1) * sizeof(wchar_t)));
        if (!text)
            return ERROR_NOT_ENOUGH_MEMORY;
        memcpy(text, bytes + 2, static_cast<size_t>(length) * sizeof(wchar_t));
        const DWORD error = TakeLines(text, length, names);
        free(text);
        return error;
    }
    // UTF-16 big-endian has a mark of its own and is no UTF-8.
    if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return ERROR_NO_UNICODE_TRANSLATION;
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes += 3;
        size -= 3;
    }
    if (size == 0)
        return 0;
    const char* utf8 = reinterpret_cast<const char*>(bytes);
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, static_cast<int>(size), nullptr, 0);
    if (length <= 0)
        return ERROR_NO_UNICODE_TRANSLATION;
    wchar_t* text = static_cast<wchar_t*>(malloc((static_cast<size_t>(length) + 1) * sizeof(wchar_t)));
    if (!text)
        return ERROR_NOT_ENOUGH_MEMORY;
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, static_cast<int>(size), text, length);
    const DWORD error = TakeLines(text, length, names);
    free(text);
    return error;
}

DWORD ReadComputerList(const wchar_t* path, StringList* names)
{
    FileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return GetLastError();
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Get(), &size))
        return GetLastError();
    if (size.QuadPart > static_cast<LONGLONG>(kComputerListMaxBytes))
        return ERROR_FILE_TOO_LARGE;
    const DWORD total = static_cast<DWORD>(size.QuadPart);
    unsigned char* bytes = static_cast<unsigned char*>(malloc(total ? total : 1));
    if (!bytes)
        return ERROR_NOT_ENOUGH_MEMORY;
    DWORD used = 0;
    DWORD error = 0;
    while (used < total) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), bytes + used, total - used, &read, nullptr)) {
            error = GetLastError();
            break;
        }
        if (read == 0)
            break;  // the file shrank meanwhile: what is there is the list
        used += read;
    }
    if (error == 0)
        error = ParseComputerList(bytes, used, names);
    free(bytes);
    return error;
}
