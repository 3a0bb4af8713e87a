/*
 * Reads computer names from typed text, list files and the settings' comma list into a StringList,
 * each name once, and writes the list back as commas or as lines. Every parser hands its text to
 * AddSeparated. AddSeparated copies the current names into a new list and indexes them by
 * case-folded text in an open-addressing table (NameIndex). It then appends each new bare name in
 * text order, and only after that replaces the caller's list. BareComputerName strips every name
 * before it is compared.
 */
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
    // Trimming comes first, so an indented "  # note" also counts as a comment.
    if (length == 0 || line[0] == L'#' || line[0] == L';')
        return name->Assign(L"") != 0;
    return name->Assign(line, length) != 0;
}

// Where each name of a list is, by a hash of its A-Z folded text, so that a
// list of thousands is read once through rather than searched for each name.
class NameIndex {
public:
    // The index keeps a reference to the list, so the list must outlive it. Each index noted must
    // be the list's next one, because Grow places indexes 0 to used_-1 again.
    explicit NameIndex(const StringList& names) : names_(names) {}

    // The name's place in the list, or -1.
    int Find(const wchar_t* name) const
    {
        // Before the first Note there are no slots, so every name is missing.
        if (slots_.Count() == 0)
            return -1;
        const unsigned mask = static_cast<unsigned>(slots_.Count() - 1);
        // Linear probing ends because Note keeps at least half the slots empty (-1).
        for (unsigned at = Hash(name) & mask;; at = (at + 1) & mask) {
            const int index = *slots_.At(static_cast<int>(at));
            if (index < 0 || EqualTextNoCase(names_.Get(index), name))
                return index;
        }
    }

    // The list's name at index, the next one after those noted; false when
    // memory runs out.
    bool Note(int index)
    {
        // Grows before the table would be over half full. For example, with 64 slots the 33rd note
        // gives 66 > 64, so the table doubles to 128 first.
        if ((used_ + 1) * 2 > slots_.Count() && !Grow())
            return false;
        Place(index);
        ++used_;
        return true;
    }

private:
    static unsigned Hash(const wchar_t* name)
    {
        // FNV-1a over the A-Z folded characters, so "pc1" and "PC1" land in the same slot.
        unsigned hash = 2166136261u;
        for (; *name; ++name)
            hash = (hash ^ FoldAsciiCase(*name)) * 16777619u;
        return hash;
    }

    void Place(int index)
    {
        const unsigned mask = static_cast<unsigned>(slots_.Count() - 1);
        unsigned at = Hash(names_.Get(index)) & mask;
        while (*slots_.At(static_cast<int>(at)) >= 0)
            at = (at + 1) & mask;
        *slots_.At(static_cast<int>(at)) = index;
    }

    bool Grow()
    {
        // 64, then doubling, keeps the count a power of two, which the mask in Find and Place
        // relies on.
        const int size = slots_.Count() ? slots_.Count() * 2 : 64;
        slots_.Truncate(0);
        for (int i = 0; i < size; ++i) {
            if (!slots_.Append(-1))
                return false;
        }
        // Every name of the list is noted, in list order.
        for (int i = 0; i < used_; ++i)
            Place(i);
        return true;
    }

    const StringList& names_;
    GrowArrayOf<int> slots_{1024};
    int used_ = 0;
};

// Adds the names separated by any of the separators to a copy first, so
// that names stay as they were when memory runs out.
DWORD AddSeparated(const wchar_t* text, int length, const wchar_t* separators, bool comments,
                   StringList* names, int* found)
{
    // Room for every line at once: a list grown name by name is copied over
    // and over.
    int lines = 1;
    // One line more than the separators, so that the last line counts even when no separator ends
    // it.
    for (int i = 0; i < length; ++i)
        lines += wcschr(separators, text[i]) != nullptr;
    StringList merged;
    if (!merged.Reserve(names->CharsUsed() + length + lines, names->Count() + lines))
        return ERROR_NOT_ENOUGH_MEMORY;
    NameIndex index(merged);
    for (int i = 0; i < names->Count(); ++i) {
        // The names held before are copied as they stand, duplicates included, with index i for
        // place i.
        if (merged.Add(names->Get(i)) < 0 || !index.Note(i))
            return ERROR_NOT_ENOUGH_MEMORY;
    }
    int named = 0;
    StringBuffer bare;
    int start = 0;
    StringBuffer line;
    // The loop runs to i == length, so that text after the last separator is taken as a line too.
    for (int i = 0; i <= length; ++i) {
        if (i < length && !wcschr(separators, text[i]))
            continue;
        // With "\r\n" as separators, a CR LF pair yields an empty line between them, and it is
        // skipped below.
        const bool taken = comments ? TakeLine(text + start, i - start, &line)
                                    : line.Assign(text + start, i - start) != 0;
        start = i + 1;
        if (!taken)
            return ERROR_NOT_ENOUGH_MEMORY;
        if (line.Length() == 0)
            continue;
        BareComputerName(line.Value(), &bare);
        if (bare.Length() == 0)
            continue;
        ++named;
        // named counts before the duplicate test, so *found includes names that were listed
        // already.
        if (index.Find(bare.Value()) >= 0)
            continue;
        const int added = merged.Add(bare.Value());
        if (added < 0 || !index.Note(added))
            return ERROR_NOT_ENOUGH_MEMORY;
    }
    // From here on a memory failure leaves names partly filled or empty.
    names->Clear();
    if (!names->Reserve(merged.CharsUsed(), merged.Count()))
        return ERROR_NOT_ENOUGH_MEMORY;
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
    // A linear search, so each call scans the whole list. The bulk parsers use NameIndex instead.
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
        // The >= leaves room for the terminator. For example, with size 10, "AB" then "CDEFGH"
        // needs 2 + 7 = 9 characters, which fits, and out[9] holds the NUL.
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

// Every name ends with CR LF, the last one too.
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
