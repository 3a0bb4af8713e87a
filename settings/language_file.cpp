#include "settings/language_file.h"

#include <stdlib.h>
#include <wchar.h>

#include "util/containers.h"
#include "util/handles.h"
#include "util/paths.h"
#include "util/strings.h"
#include "util/system_library.h"

namespace {

// Characters of every value read from the file, terminator included.
constexpr int kValueChars = 4096;

constexpr int kTopLevelMenuKey = 70001;
constexpr int kNestedMenuKey = 71001;

const wchar_t kGeneralSection[] = L"general";
const wchar_t kStringsSection[] = L"strings";

struct LanguageState {
    wchar_t path[kPathChars];
    wchar_t section[64];
    bool rightToLeft;
    wchar_t charset[64];
    wchar_t translatorName[64];
    wchar_t translatorUrl[256];
    int nestedMenuItems;
};

LanguageState state;

const int kSkippedDialogs[] = {kUntranslatedDialog};

bool IsSkippedDialog(int templateNumber)
{
    for (int skipped : kSkippedDialogs) {
        if (skipped == templateNumber)
            return true;
    }
    return false;
}

HMODULE ProgramModule()
{
    return GetModuleHandleW(nullptr);
}

bool Active()
{
    return state.path[0] != L'\0';
}

void SetSection(const wchar_t* format, int number)
{
    _snwprintf(state.section, 63, format, number);
    state.section[63] = L'\0';
}

// The value of key in the current section of file, "" when absent.
int ReadValue(const wchar_t* file, const wchar_t* section, const wchar_t* key, wchar_t* value, int size)
{
    value[0] = L'\0';
    GetPrivateProfileStringW(section, key, L"", value, static_cast<DWORD>(size), file);
    return value[0] != L'\0';
}

int ReadNumberedValue(const wchar_t* section, int key, wchar_t* value, int size)
{
    wchar_t name[16];
    _snwprintf(name, 15, L"%d", key);
    name[15] = L'\0';
    return ReadValue(state.path, section, name, value, size);
}

// ---- Built-in texts --------------------------------------------------------

// Texts for programs built without the string table (the unit tests).
struct BuiltInText {
    int number;
    const wchar_t* text;
};

const BuiltInText kBuiltInTexts[] = {
    {4, L"%d item(s)"},
    {5, L", %d Selected"},
    {6, L"Created by using"},
    {7, L"Select a filename to save"},
    {8, L"Event Channels List"},
    {9, L"Yes"},
    {10, L"No"},
    {11, L"%s KB"},
    {12, L"Do you really want to clear all events of the selected channels ?"},
    {14, L"Loading... %d"},
    {501, L"Text File"},
    {502, L"Tab Delimited Text File"},
    {503, L"Tabular Text File"},
    {504, L"HTML File - Horizontal"},
    {505, L"HTML File - Vertical"},
    {506, L"XML File"},
    {507, L"Comma Delimited Text File"},
    {508, L"JSON File"},
    {700, L"Admin"},
    {701, L"Operational"},
    {702, L"Analytic"},
    {703, L"Debug"},
    {720, L"Application"},
    {721, L"System"},
    {722, L"Custom"},
    {751, L"Search all columns"},
    {752, L"Search only visible columns"},
    {761, L"Find one string"},
    {762, L"Find multiple words (space-delimited list)"},
    {763, L"Find multiple strings (comma-delimited list)"},
    {901, L"Load event channels from this computer"},
    {902, L"Load event channels from the specified remote computer"},
    {1001, L"Channel Name"},
    {1002, L"Publisher"},
    {1003, L"Filename"},
    {1004, L"Enabled"},
    {1005, L"Classic"},
    {1006, L"Maximum Size"},
    {1007, L"File Modified Time"},
    {1008, L"File Created Time"},
    {1009, L"File Size"},
    {1010, L"Full Path"},
    {1011, L"File Reached Maximum Size"},
    {1012, L"Channel Type"},
    {1013, L"Channel Isolation"},
    {1014, L"Events Count"},
    {1015, L"Oldest Record Number"},
    {1016, L"AutoBackup Mode"},
    {1017, L"Retention Mode"},
};

BOOL CALLBACK StopAtFirst(HMODULE, LPCWSTR, LPWSTR, LONG_PTR found)
{
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

bool ProgramHasStringTable()
{
    static int known = -1;
    if (known < 0) {
        bool found = false;
        EnumResourceNamesW(ProgramModule(), RT_STRING, StopAtFirst, reinterpret_cast<LONG_PTR>(&found));
        known = found ? 1 : 0;
    }
    return known == 1;
}

// The string-table entry of the program (or of the table above when the
// program has no string table); returns its length.
int LoadBuiltIn(int number, wchar_t* out, int size)
{
    out[0] = L'\0';
    if (ProgramHasStringTable()) {
        const int length = LoadStringW(ProgramModule(), static_cast<UINT>(number), out, size);
        if (length <= 0) {
            out[0] = L'\0';
            return 0;
        }
        return length;
    }
    for (const BuiltInText& t : kBuiltInTexts) {
        if (t.number == number) {
            CopyBounded(out, t.text, size);
            return static_cast<int>(wcslen(out));
        }
    }
    return 0;
}

// ---- Format conversions ----------------------------------------------------

// Argument types a wide printf conversion reads.
enum class ArgKind { Int32, Int64, IntPtr, Double, WideText, NarrowText, Pointer, Invalid };

// Parses the conversion that starts after a '%' at text[*pos]; *pos moves
// past it. Width or precision given as '*' adds an Int32 to extra first.
ArgKind ParseConversion(const wchar_t* text, int* pos, int* starArgs)
{
    int i = *pos;
    *starArgs = 0;
    while (text[i] == L'-' || text[i] == L'+' || text[i] == L' ' || text[i] == L'#' || text[i] == L'0')
        ++i;
    if (text[i] == L'*') {
        ++*starArgs;
        ++i;
    } else {
        while (text[i] >= L'0' && text[i] <= L'9')
            ++i;
    }
    // Positional arguments are not understood by the runtime's _snwprintf.
    if (text[i] == L'$')
        return ArgKind::Invalid;
    if (text[i] == L'.') {
        ++i;
        if (text[i] == L'*') {
            ++*starArgs;
            ++i;
        } else {
            while (text[i] >= L'0' && text[i] <= L'9')
                ++i;
        }
    }
    enum { None, Short, Long, LongLong, Size32, Size64, SizePtr, Wide } size = None;
    if (text[i] == L'h') {
        size = Short;
        ++i;
        if (text[i] == L'h')
            ++i;
    } else if (text[i] == L'l') {
        size = Long;
        ++i;
        if (text[i] == L'l') {
            size = LongLong;
            ++i;
        }
    } else if (text[i] == L'w') {
        size = Wide;
        ++i;
    } else if (text[i] == L'L') {
        size = Long;
        ++i;
    } else if (text[i] == L'j') {
        size = LongLong;
        ++i;
    } else if (text[i] == L'z' || text[i] == L't') {
        size = SizePtr;
        ++i;
    } else if (text[i] == L'I') {
        ++i;
        if (text[i] == L'6' && text[i + 1] == L'4') {
            size = Size64;
            i += 2;
        } else if (text[i] == L'3' && text[i + 1] == L'2') {
            size = Size32;
            i += 2;
        } else {
            size = SizePtr;
        }
    }
    const wchar_t conversion = text[i];
    if (conversion == L'\0')
        return ArgKind::Invalid;
    *pos = i + 1;
    switch (conversion) {
    case L'd': case L'i': case L'o': case L'u': case L'x': case L'X':
        if (size == LongLong || size == Size64)
            return ArgKind::Int64;
        if (size == SizePtr)
            return sizeof(void*) == 8 ? ArgKind::Int64 : ArgKind::Int32;
        return size == Wide ? ArgKind::Invalid : ArgKind::Int32;
    case L'c': case L'C':
        return ArgKind::Int32;
    case L'e': case L'E': case L'f': case L'F': case L'g': case L'G': case L'a': case L'A':
        return ArgKind::Double;
    case L's':
        return size == Short ? ArgKind::NarrowText : ArgKind::WideText;
    case L'S':
        return size == Long || size == Wide ? ArgKind::WideText : ArgKind::NarrowText;
    case L'p':
        return ArgKind::Pointer;
    default:
        // %n writes through an argument; anything else is not a conversion.
        return ArgKind::Invalid;
    }
}

// The argument kinds text reads, in order, into kinds (at most max); the
// count, or -1 when text holds an invalid conversion or too many.
int FormatArguments(const wchar_t* text, ArgKind* kinds, int max)
{
    int count = 0;
    for (int i = 0; text[i];) {
        if (text[i] != L'%') {
            ++i;
            continue;
        }
        ++i;
        if (text[i] == L'%') {
            ++i;
            continue;
        }
        int starArgs = 0;
        const ArgKind kind = ParseConversion(text, &i, &starArgs);
        if (kind == ArgKind::Invalid || count + starArgs + 1 > max)
            return -1;
        for (int s = 0; s < starArgs; ++s)
            kinds[count++] = ArgKind::Int32;
        kinds[count++] = kind;
    }
    return count;
}

bool IsFormatText(const wchar_t* text)
{
    return wcschr(text, L'%') != nullptr;
}

// ---- Text cache ------------------------------------------------------------

constexpr int kPoolChars = 32768;
constexpr int kMaxEntries = 256;

struct TextCache {
    wchar_t pool[kPoolChars];
    int used;
    int numbers[kMaxEntries];
    int offsets[kMaxEntries];
    int count;
    wchar_t scratch[kValueChars];
    wchar_t builtIn[kValueChars];
};

TextCache* cache;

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
    const int id = number & 0xFFFF;
    if ((number & UntranslatedFlag) || !Active()) {
        LoadBuiltIn(id, text, kValueChars - 1);
        return;
    }
    if (!ReadNumberedValue(kStringsSection, id, text, kValueChars)) {
        LoadBuiltIn(id, text, kValueChars - 1);
        return;
    }
    // A translated printf format that reads other arguments than the
    // program passes would read garbage or crash.
    LoadBuiltIn(id, cache->builtIn, kValueChars - 1);
    if (IsFormatText(cache->builtIn) && !SameFormatConversions(cache->builtIn, text))
        CopyBounded(text, cache->builtIn, kValueChars);
}

// ---- Menus -----------------------------------------------------------------

// The key of a menu item: its command number, or for an item that opens a
// submenu 70001 + position at the top level and 71001 + n below.
int MenuItemKey(const MENUITEMINFOW& item, bool topLevel, int position)
{
    if (!item.hSubMenu)
        return static_cast<int>(item.wID);
    if (topLevel)
        return kTopLevelMenuKey + position;
    return kNestedMenuKey + state.nestedMenuItems++;
}

// Reads the item at position: text (up to 4096 characters), command number
// and submenu. Returns 0 for items without text.
int ReadMenuItem(HMENU menu, int position, MENUITEMINFOW* item, wchar_t* text)
{
    *item = MENUITEMINFOW{};
    item->cbSize = sizeof(*item);
    item->fMask = MIIM_STRING | MIIM_ID | MIIM_SUBMENU;
    item->dwTypeData = text;
    item->cch = kValueChars;
    text[0] = L'\0';
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, item))
        return 0;
    return text[0] != L'\0';
}

void TranslateMenuItems(HMENU menu, bool topLevel)
{
    wchar_t* text = static_cast<wchar_t*>(malloc(sizeof(wchar_t) * kValueChars * 3));
    if (!text)
        return;
    wchar_t* value = text + kValueChars;
    wchar_t* combined = value + kValueChars;
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        MENUITEMINFOW item;
        if (!ReadMenuItem(menu, position, &item, text))
            continue;
        const int key = MenuItemKey(item, topLevel, position);
        const wchar_t* tab = wcschr(text, L'\t');
        if (ReadNumberedValue(state.section, key, value, kValueChars)) {
            CopyBounded(combined, value, kValueChars * 2);
            if (tab)
                wcsncat(combined, tab, kValueChars * 2 - 1 - wcslen(combined));
            // Only the text changes; the item keeps its submenu and states.
            MENUITEMINFOW update{};
            update.cbSize = sizeof(update);
            update.fMask = MIIM_STRING;
            update.dwTypeData = combined;
            SetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &update);
        }
        if (item.hSubMenu)
            TranslateMenuItems(item.hSubMenu, false);
    }
    free(text);
}

// ---- Dialogs ---------------------------------------------------------------

struct DialogTranslation {
    wchar_t value[kValueChars];
};

BOOL CALLBACK TranslateChild(HWND child, LPARAM context)
{
    DialogTranslation* work = reinterpret_cast<DialogTranslation*>(context);
    if (ReadNumberedValue(state.section, GetDlgCtrlID(child), work->value, kValueChars))
        SetWindowTextW(child, work->value);
    return TRUE;
}

BOOL CALLBACK MarkRightToLeft(HWND child, LPARAM)
{
    SetWindowLongPtrW(child, GWL_EXSTYLE, GetWindowLongPtrW(child, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    return TRUE;
}

BOOL CALLBACK MirrorChild(HWND child, LPARAM)
{
    HWND parent = GetParent(child);
    RECT r;
    RECT client;
    if (!GetWindowRect(child, &r) || !GetClientRect(parent, &client))
        return TRUE;
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(child, nullptr, client.right - r.right - client.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
}

// ---- Template writing ------------------------------------------------------

struct TemplateWriter {
    const wchar_t* file;
    wchar_t section[64];
    wchar_t existing[kValueChars];
    wchar_t text[kValueChars];
};

void SetWriterSection(TemplateWriter* writer, const wchar_t* format, int number)
{
    _snwprintf(writer->section, 63, format, number);
    writer->section[63] = L'\0';
}

// Writes key = value unless the file already has a non-empty value for it.
void WriteNewValue(TemplateWriter* writer, const wchar_t* key, const wchar_t* value)
{
    if (ReadValue(writer->file, writer->section, key, writer->existing, kValueChars))
        return;
    WritePrivateProfileStringW(writer->section, key, value, writer->file);
}

void WriteNewNumberedValue(TemplateWriter* writer, int key, const wchar_t* value)
{
    wchar_t name[16];
    _snwprintf(name, 15, L"%d", key);
    name[15] = L'\0';
    WriteNewValue(writer, name, value);
}

void WriteMenuItems(TemplateWriter* writer, HMENU menu, bool topLevel)
{
    wchar_t* text = static_cast<wchar_t*>(malloc(sizeof(wchar_t) * kValueChars));
    if (!text)
        return;
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        MENUITEMINFOW item;
        if (!ReadMenuItem(menu, position, &item, text))
            continue;
        const int key = MenuItemKey(item, topLevel, position);
        wchar_t* tab = wcschr(text, L'\t');
        if (tab)
            *tab = L'\0';
        WriteNewNumberedValue(writer, key, text);
        if (item.hSubMenu)
            WriteMenuItems(writer, item.hSubMenu, false);
    }
    free(text);
}

BOOL CALLBACK CollectResourceNumber(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list)
{
    // Only numbered resources have a section name.
    if (IS_INTRESOURCE(name))
        reinterpret_cast<GrowArrayOf<int>*>(list)->Append(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

void ResourceNumbers(LPCWSTR type, GrowArrayOf<int>* numbers)
{
    EnumResourceNamesW(ProgramModule(), type, CollectResourceNumber, reinterpret_cast<LONG_PTR>(numbers));
}

void WriteMenus(TemplateWriter* writer)
{
    GrowArrayOf<int> numbers(16);
    ResourceNumbers(RT_MENU, &numbers);
    for (int i = 0; i < numbers.Count(); ++i) {
        const int number = *numbers.At(i);
        MenuHandle menu(LoadMenuW(ProgramModule(), MAKEINTRESOURCEW(number)));
        if (!menu)
            continue;
        SetWriterSection(writer, L"menu_%d", number);
        state.nestedMenuItems = 0;
        WriteMenuItems(writer, menu.Get(), true);
    }
}

INT_PTR CALLBACK InertDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

BOOL CALLBACK WriteDialogChild(HWND child, LPARAM context)
{
    TemplateWriter* writer = reinterpret_cast<TemplateWriter*>(context);
    const int id = GetDlgCtrlID(child);
    if (id <= 0)
        return TRUE;
    wchar_t className[64];
    if (GetClassNameW(child, className, 64) && EqualTextNoCase(className, L"sysdatetimepick32"))
        return TRUE;
    writer->text[0] = L'\0';
    if (GetWindowTextW(child, writer->text, kValueChars) <= 0 || writer->text[0] == L'\0')
        return TRUE;
    WriteNewNumberedValue(writer, id, writer->text);
    return TRUE;
}

void WriteDialogs(TemplateWriter* writer)
{
    GrowArrayOf<int> numbers(16);
    ResourceNumbers(RT_DIALOG, &numbers);
    for (int i = 0; i < numbers.Count(); ++i) {
        const int number = *numbers.At(i);
        if (IsSkippedDialog(number))
            continue;
        HWND dialog = CreateDialogParamW(ProgramModule(), MAKEINTRESOURCEW(number), nullptr, InertDialogProc, 0);
        // Child dialogs (panes) need a parent.
        if (!dialog)
            dialog = CreateDialogParamW(ProgramModule(), MAKEINTRESOURCEW(number), GetDesktopWindow(),
                                        InertDialogProc, 0);
        if (!dialog)
            continue;
        SetWriterSection(writer, L"dialog_%d", number);
        writer->text[0] = L'\0';
        if (GetWindowTextW(dialog, writer->text, kValueChars) > 0 && writer->text[0])
            WriteNewValue(writer, L"caption", writer->text);
        EnumChildWindows(dialog, WriteDialogChild, reinterpret_cast<LPARAM>(writer));
        DestroyWindow(dialog);
    }
}

void WriteStrings(TemplateWriter* writer)
{
    CopyBounded(writer->section, kStringsSection, 64);
    for (int number = 0; number <= 0xFFFF; ++number) {
        if (LoadStringW(ProgramModule(), static_cast<UINT>(number), writer->text, kValueChars) > 0)
            WriteNewNumberedValue(writer, number, writer->text);
    }
}

// The FileVersion text of the program's version resource, trimmed; "" when
// there is none. version.dll is bound from the system folder only, as a
// copy beside the program must not be loaded.
void ProgramVersionText(wchar_t* out, int size)
{
    out[0] = L'\0';
    using SizeFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
    using InfoFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
    using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
    ModuleHandle library(LoadSystemLibrary(L"version.dll"));
    if (!library)
        return;
    auto infoSize = reinterpret_cast<SizeFn>(reinterpret_cast<void*>(GetProcAddress(library.Get(), "GetFileVersionInfoSizeW")));
    auto info = reinterpret_cast<InfoFn>(reinterpret_cast<void*>(GetProcAddress(library.Get(), "GetFileVersionInfoW")));
    auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetProcAddress(library.Get(), "VerQueryValueW")));
    wchar_t program[kPathChars];
    if (!infoSize || !info || !query || !ProgramPath(program))
        return;
    DWORD handle = 0;
    const DWORD bytes = infoSize(program, &handle);
    if (bytes == 0)
        return;
    void* block = malloc(bytes);
    if (!block)
        return;
    if (info(program, 0, bytes, block)) {
        wchar_t language[16] = L"040904E4";
        WORD* translation = nullptr;
        UINT length = 0;
        if (query(block, L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) &&
            translation && length >= 4) {
            _snwprintf(language, 15, L"%4.4X%4.4X", translation[0], translation[1]);
            language[15] = L'\0';
        }
        wchar_t name[64];
        wchar_t* value = nullptr;
        _snwprintf(name, 63, L"\\StringFileInfo\\%s\\FileVersion", language);
        name[63] = L'\0';
        if (!query(block, name, reinterpret_cast<void**>(&value), &length) || !value) {
            _snwprintf(name, 63, L"\\StringFileInfo\\%s\\FileVersion", L"040904E4");
            name[63] = L'\0';
            if (!query(block, name, reinterpret_cast<void**>(&value), &length))
                value = nullptr;
        }
        if (value) {
            wchar_t version[255];
            CopyBounded(version, value, 255);
            const wchar_t* start = version;
            while (*start == L' ')
                ++start;
            size_t end = wcslen(start);
            while (end > 0 && start[end - 1] == L' ')
                --end;
            CopyBounded(out, start, static_cast<int>(end + 1 < static_cast<size_t>(size) ? end + 1 : size));
        }
    }
    free(block);
}

// A new file starts with a UTF-16 byte-order mark: the profile functions
// then keep it in UTF-16, so translations in any script survive.
void CreateUnicodeFile(const wchar_t* path)
{
    FileHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return;
    static const unsigned char kBom[] = {0xFF, 0xFE};
    DWORD written = 0;
    WriteFile(file.Get(), kBom, sizeof(kBom), &written, nullptr);
}

}  // namespace

int LanguageFilePathFor(const wchar_t* programPath, wchar_t* out, int size)
{
    if (!out || size < 1)
        return 0;
    out[0] = L'\0';
    if (!programPath || !programPath[0])
        return 0;
    const wchar_t* name = FileNamePart(programPath);
    const wchar_t* dot = wcsrchr(name, L'.');
    const size_t stem = dot ? static_cast<size_t>(dot - programPath) : wcslen(programPath);
    static const wchar_t kSuffix[] = L"_lng.ini";
    const size_t total = stem + (sizeof(kSuffix) / sizeof(wchar_t) - 1);
    if (total + 1 > static_cast<size_t>(size))
        return 0;
    wmemcpy(out, programPath, stem);
    wcscpy(out + stem, kSuffix);
    return 1;
}

void LoadLanguageFile()
{
    wchar_t program[kPathChars];
    wchar_t path[kPathChars];
    if (ProgramPath(program) && LanguageFilePathFor(program, path, kPathChars))
        LoadLanguageFileFrom(path);
}

void LoadLanguageFileFrom(const wchar_t* path)
{
    if (!path || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return;
    CopyBounded(state.path, path, kPathChars);
    state.rightToLeft = GetPrivateProfileIntW(kGeneralSection, L"rtl", 0, state.path) == 1;
    GetPrivateProfileStringW(kGeneralSection, L"charset", L"", state.charset, 63, state.path);
    GetPrivateProfileStringW(kGeneralSection, L"TranslatorName", L"", state.translatorName, 63, state.path);
    GetPrivateProfileStringW(kGeneralSection, L"TranslatorURL", L"", state.translatorUrl, 255, state.path);
}

void UnloadLanguageFile()
{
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
    if (length == 0)
        return L"";
    if (cache->used + length + 2 >= kPoolChars || cache->count >= kMaxEntries)
        return L"";
    wchar_t* copy = cache->pool + cache->used;
    wmemcpy(copy, cache->scratch, static_cast<size_t>(length) + 1);
    cache->numbers[cache->count] = number;
    cache->offsets[cache->count] = cache->used;
    ++cache->count;
    cache->used += length + 1;
    return copy;
}

bool SameFormatConversions(const wchar_t* builtIn, const wchar_t* translated)
{
    if (!builtIn || !translated)
        return false;
    constexpr int kMaxArguments = 32;
    ArgKind expected[kMaxArguments];
    ArgKind actual[kMaxArguments];
    const int expectedCount = FormatArguments(builtIn, expected, kMaxArguments);
    const int actualCount = FormatArguments(translated, actual, kMaxArguments);
    if (expectedCount < 0 || actualCount != expectedCount)
        return false;
    for (int i = 0; i < expectedCount; ++i) {
        if (expected[i] != actual[i])
            return false;
    }
    return true;
}

HMENU LoadTranslatedMenu(int menuNumber)
{
    HMENU menu = LoadMenuW(ProgramModule(), MAKEINTRESOURCEW(menuNumber));
    if (!menu || !Active())
        return menu;
    SetSection(L"menu_%d", menuNumber);
    state.nestedMenuItems = 0;
    TranslateMenuItems(menu, true);
    return menu;
}

void TranslateDialog(int templateNumber, HWND dialog)
{
    if (!Active() || !dialog || IsSkippedDialog(templateNumber))
        return;
    DialogTranslation* work = static_cast<DialogTranslation*>(malloc(sizeof(DialogTranslation)));
    if (!work)
        return;
    SetSection(L"dialog_%d", templateNumber);
    if (ReadValue(state.path, state.section, L"caption", work->value, kValueChars))
        SetWindowTextW(dialog, work->value);
    EnumChildWindows(dialog, TranslateChild, reinterpret_cast<LPARAM>(work));
    free(work);
}

void ApplyRightToLeft(HWND dialog)
{
    if (!state.rightToLeft || !dialog)
        return;
    // Mirroring twice would put every control back where it was.
    if (GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)
        return;
    EnumChildWindows(dialog, MarkRightToLeft, 0);
    EnumChildWindows(dialog, MirrorChild, 0);
    SetWindowLongPtrW(dialog, GWL_EXSTYLE, GetWindowLongPtrW(dialog, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
}

void WriteLanguageTemplate()
{
    wchar_t program[kPathChars];
    wchar_t path[kPathChars];
    if (ProgramPath(program) && LanguageFilePathFor(program, path, kPathChars))
        WriteLanguageTemplateTo(path);
}

void WriteLanguageTemplateTo(const wchar_t* path)
{
    if (!path || !path[0])
        return;
    TemplateWriter* writer = static_cast<TemplateWriter*>(calloc(1, sizeof(TemplateWriter)));
    if (!writer)
        return;
    writer->file = path;
    CreateUnicodeFile(path);

    CopyBounded(writer->section, kGeneralSection, 64);
    WriteNewValue(writer, L"TranslatorName", L"");
    WriteNewValue(writer, L"TranslatorURL", L"");
    ProgramVersionText(writer->text, 255);
    WritePrivateProfileStringW(writer->section, L"Version", writer->text, path);
    WriteNewValue(writer, L"RTL", L"0");

    WriteMenus(writer);
    WriteDialogs(writer);
    WriteStrings(writer);
    // Flushes the profile cache so the file is complete when we return.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path);
    free(writer);
    state.path[0] = L'\0';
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
