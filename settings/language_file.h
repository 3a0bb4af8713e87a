// Translated program texts: the optional translation file beside the
// program replaces string-table entries, menu items and dialog texts, and
// can switch the layout to right-to-left.
//
// The file is "<program path without extension>_lng.ini", read and written
// with the profile functions: section "general" (rtl, charset,
// TranslatorName, TranslatorURL, Version), "strings" (string number =
// text), "menu_<n>" (item key = text) and "dialog_<n>" ("caption" and
// control number = text). An empty value keeps the built-in text.
#pragma once

#include <windows.h>

// Added to a string number, asks for the built-in (untranslated) text.
constexpr int UntranslatedFlag = 0x10000;

// The dialog template that is never translated nor written to a template
// file (the exception report).
constexpr int kUntranslatedDialog = 107;

// The translation file name for programPath: the path cut at its last "."
// (in its file name part) followed by "_lng.ini". Returns 0, out empty, when
// it does not fit into size characters.
int LanguageFilePathFor(const wchar_t* programPath, wchar_t* out, int size);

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
// that has no text, or any new number once the cache is full (256 texts or
// 32768 characters), gives "". With UntranslatedFlag added, the built-in
// text. A translation of a printf format is used only when its conversions
// match the built-in text's (see SameFormatConversions).
const wchar_t* Text(int number);

// Whether translated, used as a printf format with the arguments meant for
// builtIn, reads exactly those arguments: same conversions in the same
// order with the same argument types (flags, width and precision may
// differ; "%%" is no conversion). A text with "%n", positional or unknown
// conversions never matches.
bool SameFormatConversions(const wchar_t* builtIn, const wchar_t* translated);

// Loads menu resource menuNumber of the program and translates its items
// from section "menu_<n>", keeping each item's accelerator text (from its
// first tab on). Items are keyed by command number; items that open a
// submenu by 70001 + position at the top level and by 71001 + n below it,
// n counting those nested items depth first. The caller destroys the menu.
HMENU LoadTranslatedMenu(int menuNumber);

// Sets the title and the control texts of dialog from section
// "dialog_<templateNumber>" of the active file.
void TranslateDialog(int templateNumber, HWND dialog);

// For a right-to-left language: mirrors every child window of dialog (all
// levels) to the other side of its parent and gives them and the dialog
// WS_EX_LAYOUTRTL. Does nothing for a dialog that already has that style.
void ApplyRightToLeft(HWND dialog);

// "/savelangfile": writes every menu, dialog (except the exception report)
// and string of the program's resources into the translation file beside
// the program, adding only keys that have no value yet and refreshing
// "Version". A new file is created as UTF-16 so that any script survives.
void WriteLanguageTemplate();
// The same into the file at path.
void WriteLanguageTemplateTo(const wchar_t* path);

// The values of the active file's "general" section.
bool IsRightToLeft();
const wchar_t* TranslationCharset();
const wchar_t* TranslatorName();
const wchar_t* TranslatorUrl();
// The active file's path, or "" when the built-in texts are in use.
const wchar_t* ActiveLanguageFile();
