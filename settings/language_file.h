// Translated program texts: the optional translation file beside the
// program replaces string-table entries, menu items and dialog texts, and
// can switch the layout to right-to-left.
//
// The file is "<program path without extension>_lng.ini", read and written
// with the profile functions: section "general" (rtl, charset,
// TranslatorName, TranslatorURL, Version), "strings" (string number =
// text), "menu_<n>" (item key = text) and "dialog_<n>" ("caption" and
// control number = text). An empty value keeps the built-in text. Menus and
// dialogs are translated by ui/window_translation.h, the template file is
// written by app/language_template.h.
#pragma once

#include <windows.h>

// Added to a string number, asks for the built-in (untranslated) text.
constexpr int UntranslatedFlag = 0x10000;

// Characters of every value read from a translation file, terminator included.
constexpr int kLanguageValueChars = 4096;
// Characters of a section name, terminator included.
constexpr int kLanguageSectionChars = 64;

inline constexpr wchar_t kLanguageGeneralSection[] = L"general";
inline constexpr wchar_t kLanguageStringsSection[] = L"strings";

// "menu_<menuNumber>" and "dialog_<templateNumber>" into out
// (kLanguageSectionChars characters).
void MenuSectionName(int menuNumber, wchar_t* out);
void DialogSectionName(int templateNumber, wchar_t* out);

// The value of key (or of the number key) in section of the translation
// file at path, at most size - 1 characters; false, value "", when the key
// is absent or empty.
bool ReadLanguageValue(const wchar_t* path, const wchar_t* section, const wchar_t* key, wchar_t* value, int size);
bool ReadNumberedLanguageValue(const wchar_t* path, const wchar_t* section, int key, wchar_t* value, int size);

// The translation file name for programPath: the path cut at its last "."
// (in its file name part) followed by "_lng.ini". Returns 0, out empty, when
// it does not fit into size characters.
int LanguageFilePathFor(const wchar_t* programPath, wchar_t* out, int size);

// The translation file beside the program (kPathChars characters); false
// when the program path cannot be read or the name does not fit.
bool ProgramLanguageFilePath(wchar_t* path);

// Makes the translation file beside the program the active one, when it
// exists; otherwise every text stays built-in. Reads the "general" values.
void LoadLanguageFile();
// The same for the file at path.
void LoadLanguageFileFrom(const wchar_t* path);

// Forgets the active file, its "general" values and every cached text, so
// that a test can load another file. Pointers from Text become invalid.
void UnloadLanguageFile();

// The text of a string-table entry, translated when the active file has a
// non-empty value for it; stays valid for the rest of the run. A number
// that has no text, or any new number once the cache is full (1024 texts or
// 65536 characters), gives "". With UntranslatedFlag added, the built-in
// text. A translation of a printf format is used only when its conversions
// match the built-in text's (see SameFormatConversions in
// util/format_conversions.h).
const wchar_t* Text(int number);

// The values of the active file's "general" section.
bool IsRightToLeft();
const wchar_t* TranslationCharset();
const wchar_t* TranslatorName();
const wchar_t* TranslatorUrl();
// The active file's path, or "" when the built-in texts are in use.
const wchar_t* ActiveLanguageFile();
