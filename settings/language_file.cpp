/*
 * Gives out the program's texts, taken from the optional translation file when one is active and
 * from the string table otherwise. LoadLanguageFile or LoadLanguageFileFrom fills the file-wide
 * state with the file's path and its "general" values. Text then looks each number up once through
 * LookUpText and keeps the result in a heap cache whose pool never moves, so the returned pointers
 * last until UnloadLanguageFile frees it. Loading does not clear the cache, so a file should be
 * loaded before the first Text call; texts cached earlier stay as they were.
 */
#include "settings/language_file.h"

#include <stdlib.h>
#include <wchar.h>

#include "util/format_conversions.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

// An empty path means no translation file is active; UnloadLanguageFile resets every field to
// empty or false.
struct LanguageState {
    wchar_t path[kPathChars];
    bool rightToLeft;
    wchar_t charset[64];
    wchar_t translatorName[64];
    wchar_t translatorUrl[256];
};

LanguageState state;

bool Active()
{
    return state.path[0] != L'\0';
}

// _snwprintf leaves the text unterminated when it is cut, so the last character is set by hand; at
// most 63 characters are written.
void NumberedSectionName(const wchar_t* format, int number, wchar_t* out)
{
    _snwprintf(out, kLanguageSectionChars - 1, format, number);
    out[kLanguageSectionChars - 1] = L'\0';
}

// The program's string-table entry, "" when it has none.
void LoadBuiltIn(int number, wchar_t* out, int size)
{
    // Cleared first so that a failed or zero-length load still leaves a terminated empty text.
    out[0] = L'\0';
    if (LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(number), out, size) <= 0)
        out[0] = L'\0';
}

// Any '%' at all counts, so a built-in text with a literal "%%" is also checked against its
// translation.
bool IsFormatText(const wchar_t* text)
{
    return wcschr(text, L'%') != nullptr;
}

// ---- Text cache ------------------------------------------------------------

// Room for every string of the table with room to spare: a full cache
// would show later strings empty.
constexpr int kPoolChars = 65536;
// Up to this many distinct numbers are cached; a number with and without UntranslatedFlag takes
// two entries.
constexpr int kMaxEntries = 1024;

// pool holds the cached texts back to back, each terminated, with used as the next free index;
// numbers and offsets are parallel arrays of count entries.
struct TextCache {
    wchar_t pool[kPoolChars];
    int used;
    int numbers[kMaxEntries];
    int offsets[kMaxEntries];
    int count;
    wchar_t scratch[kLanguageValueChars];
    wchar_t builtIn[kLanguageValueChars];
};

// Allocated with calloc on the first Text call, so used and count start at 0; null again after
// UnloadLanguageFile.
TextCache* cache;

// Linear search on the full number, flag included.
const wchar_t* CachedText(int number)
{
    for (int i = 0; i < cache->count; ++i) {
        if (cache->numbers[i] == number)
            return cache->pool + cache->offsets[i];
    }
    return nullptr;
}

// Fills cache->scratch with the text for number.
void LookUpText(int number)
{
    wchar_t* text = cache->scratch;
    // The low 16 bits are the string-table id: 0x10005 gives id 5 with the flag set, so the
    // built-in text.
    const int id = number & 0xFFFF;
    if ((number & UntranslatedFlag) || !Active()) {
        LoadBuiltIn(id, text, kLanguageValueChars - 1);
        return;
    }
    // An absent or empty value falls back to the built-in text.
    if (!ReadNumberedLanguageValue(state.path, kLanguageStringsSection, id, text, kLanguageValueChars)) {
        LoadBuiltIn(id, text, kLanguageValueChars - 1);
        return;
    }
    // A translated printf format that reads other arguments than the
    // program passes would read garbage or crash.
    LoadBuiltIn(id, cache->builtIn, kLanguageValueChars - 1);
    // Example: built-in "%d of %d" with a translation "%d" does not match, so the built-in text
    // replaces the translation.
    if (IsFormatText(cache->builtIn) && !SameFormatConversions(cache->builtIn, text))
        CopyBounded(text, cache->builtIn, kLanguageValueChars);
}

}  // namespace

void MenuSectionName(int menuNumber, wchar_t* out)
{
    NumberedSectionName(L"menu_%d", menuNumber, out);
}

void DialogSectionName(int templateNumber, wchar_t* out)
{
    NumberedSectionName(L"dialog_%d", templateNumber, out);
}

bool ReadLanguageValue(const wchar_t* path, const wchar_t* section, const wchar_t* key, wchar_t* value, int size)
{
    value[0] = L'\0';
    // The empty default makes an absent key read as "", which the return value reports as false.
    GetPrivateProfileStringW(section, key, L"", value, static_cast<DWORD>(size), path);
    return value[0] != L'\0';
}

bool ReadNumberedLanguageValue(const wchar_t* path, const wchar_t* section, int key, wchar_t* value, int size)
{
    wchar_t name[16];
    // At most 15 characters plus the terminator written below.
    _snwprintf(name, 15, L"%d", key);
    name[15] = L'\0';
    return ReadLanguageValue(path, section, name, value, size);
}

int LanguageFilePathFor(const wchar_t* programPath, wchar_t* out, int size)
{
    return ReplaceExtension(programPath, L"_lng.ini", out, size);
}

bool ProgramLanguageFilePath(wchar_t* path)
{
    wchar_t program[kPathChars];
    path[0] = L'\0';
    return ProgramPath(program) && LanguageFilePathFor(program, path, kPathChars);
}

void LoadLanguageFile()
{
    wchar_t path[kPathChars];
    if (ProgramLanguageFilePath(path))
        LoadLanguageFileFrom(path);
}

void LoadLanguageFileFrom(const wchar_t* path)
{
    // A missing file leaves the current state, and any active file, unchanged.
    if (!path || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return;
    CopyBounded(state.path, path, kPathChars);
    // Only the value 1 turns right-to-left on; 2 or -1 leave it off.
    state.rightToLeft = GetPrivateProfileIntW(kLanguageGeneralSection, L"rtl", 0, state.path) == 1;
    // 63 characters leave room for the terminator in the 64-character fields.
    GetPrivateProfileStringW(kLanguageGeneralSection, L"charset", L"", state.charset, 63, state.path);
    GetPrivateProfileStringW(kLanguageGeneralSection, L"TranslatorName", L"", state.translatorName, 63, state.path);
    GetPrivateProfileStringW(kLanguageGeneralSection, L"TranslatorURL", L"", state.translatorUrl, 255, state.path);
}

void UnloadLanguageFile()
{
    // Value-initialised state has an empty path, so Active turns false.
    state = LanguageState{};
    free(cache);
    cache = nullptr;
}

const wchar_t* Text(int number)
{
    if (!cache) {
        cache = static_cast<TextCache*>(calloc(1, sizeof(TextCache)));
        if (!cache)
            return L"";
    }
    if (const wchar_t* cached = CachedText(number))
        return cached;

    LookUpText(number);
    const int length = static_cast<int>(wcslen(cache->scratch));
    // Empty texts are not cached, so their lookup is repeated on every call.
    if (length == 0)
        return L"";
    // Example: with used 65530, a 4-character text gives 65530 + 4 + 2 = 65536, which is not below
    // kPoolChars, so it is not cached and the call returns "".
    if (cache->used + length + 2 >= kPoolChars || cache->count >= kMaxEntries)
        return L"";
    wchar_t* copy = cache->pool + cache->used;
    // The copy takes the terminator too, which is why used advances by length + 1.
    wmemcpy(copy, cache->scratch, static_cast<size_t>(length) + 1);
    cache->numbers[cache->count] = number;
    cache->offsets[cache->count] = cache->used;
    ++cache->count;
    cache->used += length + 1;
    return copy;
}

bool IsRightToLeft()
{
    return state.rightToLeft;
}

const wchar_t* TranslationCharset()
{
    return state.charset;
}

const wchar_t* TranslatorName()
{
    return state.translatorName;
}

const wchar_t* TranslatorUrl()
{
    return state.translatorUrl;
}

const wchar_t* ActiveLanguageFile()
{
    return state.path;
}
