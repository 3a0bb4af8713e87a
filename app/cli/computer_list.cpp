/*
 * Turns a computer list, read from a file or given as bytes, into names added to a StringList, one
 * per line. Blanks are trimmed, and empty lines and lines starting with # or ; are skipped. Both
 * entry points cap the size at kComputerListMaxBytes and decode the text before TakeLines splits
 * it.
 */
#include "app/cli/computer_list.h"

#include "util/text_file.h"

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
    // Checked after trimming, so "  # old" is a comment too.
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
    // i runs up to length inclusive so that a last line with no line end is still taken; "a\r\nb"
    // yields "a", an empty piece between CR and LF, then "b".
    for (int i = 0; i <= length; ++i) {
        if (i < length && text[i] != L'\n' && text[i] != L'\r')
            continue;
        if (!TakeLine(text + start, i - start, &found))
            return ERROR_NOT_ENOUGH_MEMORY;
        start = i + 1;
    }
    // Copied only after every line is taken, so a line that runs out of memory adds none of this
    // text's names.
    for (int i = 0; i < found.Count(); ++i) {
        if (names->Add(found.Get(i)) < 0)
            return ERROR_NOT_ENOUGH_MEMORY;
    }
    return 0;
}

}  // namespace

DWORD ParseComputerList(const unsigned char* bytes, DWORD size, StringList* names)
{
    // Refused before decoding, so an oversized buffer costs no work.
    if (size > kComputerListMaxBytes)
        return ERROR_FILE_TOO_LARGE;
    StringBuffer text;
    const DWORD error = DecodeText(bytes, size, &text);
    if (error != 0)
        return error;
    return TakeLines(text.Value(), text.Length(), names);
}

DWORD ReadComputerList(const wchar_t* path, StringList* names)
{
    StringBuffer text;
    const DWORD error = ReadTextFile(path, kComputerListMaxBytes, &text);
    if (error != 0)
        return error;
    return TakeLines(text.Value(), text.Length(), names);
}
