// The program's menus and dialogs in the language of the active translation
// file (settings/language_file.h), and its right-to-left layout.
#pragma once

#include <windows.h>

// Whether dialog templateNumber is translated and written to a template
// file: every dialog except the exception report (IDD_EXCEPTION).
bool IsTranslatedDialog(int templateNumber);

// Calls visit for every item of menu that has a text, an item that opens a
// submenu before the items of that submenu, with the item's menu and
// position in it, its text (accelerator text included) and its key in a
// "menu_<n>" section: the command number; for an item that opens a submenu
// 70001 + position at the top level and 71001 + n below it, n counting
// those nested items depth first.
using MenuItemVisitor = void (*)(HMENU menu, int position, int key, const wchar_t* text, void* context);
void ForEachKeyedMenuItem(HMENU menu, MenuItemVisitor visit, void* context);

// Loads menu resource menuNumber of the program and translates its items
// from section "menu_<n>", keeping each item's accelerator text (from its
// first tab on). The caller destroys the menu.
HMENU LoadTranslatedMenu(int menuNumber);

// Sets the title and the control texts of dialog from section
// "dialog_<templateNumber>" of the active file.
void TranslateDialog(int templateNumber, HWND dialog);

// For a right-to-left language: mirrors every child window of dialog (all
// levels) to the other side of its parent and gives them and the dialog
// WS_EX_LAYOUTRTL. Does nothing for a dialog that already has that style.
void ApplyRightToLeft(HWND dialog);
