#include "channels/computer_list.h"

#include <wchar.h>

#include "util/strings.h"
#include "util/text_file.h"

namespace {

bool IsBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t';
}

// The name on one line, blanks around it dropped; empty for a blank line or
// a comment.
bool TakeLine(const wchar_t* line, int length, StringBuffer* name)
{
    while (length > 0 && IsBlank(*line)) {
        ++line;
        --length;
    }
    while (length > 0 && IsBlank(line[length - 1]))
        --length;
    if (length == 0 || line[0] == L'#' || line[0] == L';')
        return name->Assign(L"") != 0;
    return name->Assign(line, length) != 0;
}

// Adds the names separated by any of the separators to a copy first, so
// that names stay as they were when memory runs out.
DWORD AddSeparated(const wchar_t* text, int length, const wchar_t* separators, bool comments,
                   StringList* names, int* found)
{
    StringList merged;
    for (int i = 0; i < names->Count(); ++i) {
        if (merged.Add(names->Get(i)) < 0)
            return ERROR_NOT_ENOUGH_MEMORY;
    }
    int named = 0;
    int start = 0;
    StringBuffer line;
    for (int i = 0; i <= length; ++i) {
        if (i < length && !wcschr(separators, text[i]))
            continue;
        const bool taken = comments ? TakeLine(text + start, i - start, &line)
                                    : line.Assign(text + start, i - start) != 0;
        start = i + 1;
        if (!taken)
            return ERROR_NOT_ENOUGH_MEMORY;
        if (line.Length() == 0)
            continue;
        const int added = AddComputerName(line.Value(), &merged);
        if (added < 0)
            return ERROR_NOT_ENOUGH_MEMORY;
        named += added;
    }
    names->Clear();
    for (int i = 0; i < merged.Count(); ++i) {
        if (names->Add(merged.Get(i)) < 0)
            return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (found)
        *found = named;
    return 0;
}

}  // namespace

void BareComputerName(const wchar_t* typed, StringBuffer* name)
{
    while (IsBlank(*typed))
        ++typed;
    while (*typed == L'\\')
        ++typed;
    int length = static_cast<int>(wcslen(typed));
    while (length > 0 && IsBlank(typed[length - 1]))
        --length;
    if (length > 0 && typed[length - 1] == L'\\')
        --length;
    name->Assign(typed, length);
}

int AddComputerName(const wchar_t* typed, StringList* names)
{
    StringBuffer name;
    BareComputerName(typed, &name);
    if (name.Length() == 0)
        return 0;
    for (int i = 0; i < names->Count(); ++i) {
        if (EqualTextNoCase(names->Get(i), name.Value()))
            return 1;
    }
    return names->Add(name.Value()) >= 0 ? 1 : -1;
}

DWORD ParseComputerNames(const wchar_t* text, StringList* names, int* found)
{
    if (found)
        *found = 0;
    return AddSeparated(text, static_cast<int>(wcslen(text)), L"\r\n", true, names, found);
}

DWORD ParseComputerList(const unsigned char* bytes, DWORD size, StringList* names, int* found)
{
    if (found)
        *found = 0;
    if (size > kComputerListMaxBytes)
        return ERROR_FILE_TOO_LARGE;
    StringBuffer text;
    const DWORD error = DecodeText(bytes, size, &text);
    if (error != 0)
        return error;
    return AddSeparated(text.Value(), text.Length(), L"\r\n", true, names, found);
}

DWORD ReadComputerList(const wchar_t* path, StringList* names, int* found)
{
    if (found)
        *found = 0;
    StringBuffer text;
    const DWORD error = ReadTextFile(path, kComputerListMaxBytes, &text);
    if (error != 0)
        return error;
    return AddSeparated(text.Value(), text.Length(), L"\r\n", true, names, found);
}

bool JoinComputerNames(const StringList& names, wchar_t* out, int size)
{
    if (size < 1)
        return false;
    int used = 0;
    out[0] = L'\0';
    for (int i = 0; i < names.Count(); ++i) {
        const wchar_t* name = names.Get(i);
        const int length = static_cast<int>(wcslen(name));
        const int needed = length + (i > 0 ? 1 : 0);
        if (used + needed >= size) {
            out[0] = L'\0';
            return false;
        }
        if (i > 0)
            out[used++] = L',';
        wmemcpy(out + used, name, length);
        used += length;
        out[used] = L'\0';
    }
    return true;
}

DWORD SplitComputerNames(const wchar_t* joined, StringList* names)
{
    return AddSeparated(joined, static_cast<int>(wcslen(joined)), L",", false, names, nullptr);
}

bool ComputerNamesAsLines(const StringList& names, StringBuffer* text)
{
    if (!text->Assign(L""))
        return false;
    for (int i = 0; i < names.Count(); ++i) {
        if (!text->Append(names.Get(i)) || !text->Append(L"\r\n"))
            return false;
    }
    return true;
}
