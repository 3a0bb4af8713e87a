/*
 * Writes the translation file template from the program's own resources. Each numbered menu, each
 * translated dialog and each string-table entry is written under its section through the profile
 * functions. WriteNewValue leaves every key that already has a value, so an existing translation
 * is only extended, while "Version" is rewritten on every run. One TemplateWriter is shared by all
 * steps: its section is set before each group is written, and its text buffer is reused as scratch
 * space.
 */
#include "app/language_template.h"

#include <windows.h>

#include <stdlib.h>
#include <wchar.h>

#include "settings/language_file.h"
#include "ui/window_translation.h"
#include "util/containers.h"
#include "util/handles.h"
#include "util/paths.h"
#include "util/strings.h"
#include "util/system_library.h"

namespace {

HMODULE ProgramModule()
{
    return GetModuleHandleW(nullptr);
}

// Allocated zeroed with calloc in WriteLanguageTemplateTo, so every buffer starts as an empty
// string.
struct TemplateWriter {
    const wchar_t* file;
    wchar_t section[kLanguageSectionChars];
    wchar_t existing[kLanguageValueChars];
    wchar_t text[kLanguageValueChars];
};

// Writes key = value unless the file already has a non-empty value for it.
void WriteNewValue(TemplateWriter* writer, const wchar_t* key, const wchar_t* value)
{
    if (ReadLanguageValue(writer->file, writer->section, key, writer->existing, kLanguageValueChars))
        return;
    WritePrivateProfileStringW(writer->section, key, value, writer->file);
}

void WriteNewNumberedValue(TemplateWriter* writer, int key, const wchar_t* value)
{
    wchar_t name[16];
    // The numeric id becomes the key, e.g. 40001 gives "40001"; the explicit terminator covers
    // truncation.
    _snwprintf(name, 15, L"%d", key);
    name[15] = L'\0';
    WriteNewValue(writer, name, value);
}

// The item's text without its accelerator text.
void WriteMenuItem(HMENU, int, int key, const wchar_t* text, void* context)
{
    TemplateWriter* writer = static_cast<TemplateWriter*>(context);
    CopyBounded(writer->text, text, kLanguageValueChars);
    // "&Open\tCtrl+O" is cut to "&Open" at the tab.
    if (wchar_t* tab = wcschr(writer->text, L'\t'))
        *tab = L'\0';
    WriteNewNumberedValue(writer, key, writer->text);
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
    // The list pointer travels through the callback's LONG_PTR and is cast back in
    // CollectResourceNumber.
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
        // The section is set before the items are walked, so each menu's keys land under its own
        // section.
        MenuSectionName(number, writer->section);
        ForEachKeyedMenuItem(menu.Get(), WriteMenuItem, writer);
    }
}

// The procedure handles nothing, so none of the program's dialog setup runs and the controls keep
// the texts of the resource template.
INT_PTR CALLBACK InertDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

BOOL CALLBACK WriteDialogChild(HWND child, LPARAM context)
{
    TemplateWriter* writer = reinterpret_cast<TemplateWriter*>(context);
    const int id = GetDlgCtrlID(child);
    // Controls without a positive id (for example static text with id -1) have no key to write
    // under.
    if (id <= 0)
        return TRUE;
    wchar_t className[64];
    // Date-time pickers are skipped whatever their text.
    if (GetClassNameW(child, className, 64) && EqualTextNoCase(className, L"sysdatetimepick32"))
        return TRUE;
    writer->text[0] = L'\0';
    // Controls with empty text produce no key.
    if (GetWindowTextW(child, writer->text, kLanguageValueChars) <= 0 || writer->text[0] == L'\0')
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
        if (!IsTranslatedDialog(number))
            continue;
        // The first attempt has no parent; a failure is retried with the desktop as parent.
        HWND dialog = CreateDialogParamW(ProgramModule(), MAKEINTRESOURCEW(number), nullptr, InertDialogProc, 0);
        // Child dialogs (panes) need a parent.
        if (!dialog)
            dialog = CreateDialogParamW(ProgramModule(), MAKEINTRESOURCEW(number), GetDesktopWindow(),
                                        InertDialogProc, 0);
        if (!dialog)
            continue;
        DialogSectionName(number, writer->section);
        writer->text[0] = L'\0';
        if (GetWindowTextW(dialog, writer->text, kLanguageValueChars) > 0 && writer->text[0])
            WriteNewValue(writer, L"caption", writer->text);
        EnumChildWindows(dialog, WriteDialogChild, reinterpret_cast<LPARAM>(writer));
        // The dialog only existed to read its texts.
        DestroyWindow(dialog);
    }
}

void WriteStrings(TemplateWriter* writer)
{
    CopyBounded(writer->section, kLanguageStringsSection, kLanguageSectionChars);
    // Tries every possible id from 0 to 0xFFFF. LoadStringW returns 0 for absent ones, so only
    // existing strings are written.
    for (int number = 0; number <= 0xFFFF; ++number) {
        if (LoadStringW(ProgramModule(), static_cast<UINT>(number), writer->text, kLanguageValueChars) > 0)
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
        // Used when the version resource has no Translation entry.
        wchar_t language[16] = L"040904E4";
        WORD* translation = nullptr;
        UINT length = 0;
        // At least 4 bytes means one language/code-page WORD pair is present.
        if (query(block, L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) &&
            translation && length >= 4) {
            // For example, the pair 0x0409 and 0x04B0 gives "040904B0".
            _snwprintf(language, 15, L"%4.4X%4.4X", translation[0], translation[1]);
            language[15] = L'\0';
        }
        wchar_t name[64];
        wchar_t* value = nullptr;
        _snwprintf(name, 63, L"\\StringFileInfo\\%s\\FileVersion", language);
        name[63] = L'\0';
        // When the resource's own language has no FileVersion, the default block is tried.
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
            // Passing end + 1 as the bound drops the trailing blanks. For example, "  1.2  "
            // starts at "1.2  " with end 3, so 4 units including the terminator are copied, capped
            // at size.
            CopyBounded(out, start, static_cast<int>(end + 1 < static_cast<size_t>(size) ? end + 1 : size));
        }
    }
    free(block);
}

// A new file starts with a UTF-16 byte-order mark: the profile functions
// then keep it in UTF-16, so translations in any script survive.
void CreateUnicodeFile(const wchar_t* path)
{
    // CREATE_NEW fails when the file exists, so an existing file keeps its encoding and gets no
    // second mark.
    FileHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return;
    static const unsigned char kBom[] = {0xFF, 0xFE};
    DWORD written = 0;
    WriteFile(file.Get(), kBom, sizeof(kBom), &written, nullptr);
}

}  // namespace

void WriteLanguageTemplate()
{
    wchar_t path[kPathChars];
    // Nothing is written when the program's file path cannot be formed.
    if (ProgramLanguageFilePath(path))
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
    // Must come before the first profile write, which would otherwise create the file itself.
    CreateUnicodeFile(path);

    CopyBounded(writer->section, kLanguageGeneralSection, kLanguageSectionChars);
    WriteNewValue(writer, L"TranslatorName", L"");
    WriteNewValue(writer, L"TranslatorURL", L"");
    ProgramVersionText(writer->text, 255);
    // Written directly rather than through WriteNewValue, so the version is refreshed on every
    // run.
    WritePrivateProfileStringW(writer->section, L"Version", writer->text, path);
    WriteNewValue(writer, L"RTL", L"0");

    WriteMenus(writer);
    WriteDialogs(writer);
    WriteStrings(writer);
    // Flushes the profile cache so the file is complete when we return.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path);
    free(writer);
}
