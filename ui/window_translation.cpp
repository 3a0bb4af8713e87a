/*
 * Translates the program's menus and dialog controls from the active language file and mirrors
 * dialogs for right-to-left languages. WalkMenuItems visits each menu item that has text, depth
 * first. It gives each item a key from MenuItemKey and hands it to a visitor. LoadTranslatedMenu
 * plugs in TranslateMenuItem, which looks that key up in the menu's section and rewrites only the
 * item's text. TranslateDialog sets the caption from the "caption" key and each enumerated control
 * from its control ID. ApplyRightToLeft marks and moves the dialog's descendants before giving the
 * dialog WS_EX_LAYOUTRTL, and that flag is also what stops a second call.
 */
#include "ui/window_translation.h"

#include <stdlib.h>
#include <wchar.h>

#include "settings/language_file.h"
#include "resources/crash_report_ids.h"
#include "util/strings.h"

namespace {

constexpr int kTopLevelMenuKey = 70001;
constexpr int kNestedMenuKey = 71001;

// ---- Menus -----------------------------------------------------------------

struct MenuWalk {
    MenuItemVisitor visit;
    void* context;
    // Counts submenu-opening items below the top level across the whole walk, not per submenu. The
    // first such item anywhere in the nesting gets 71001 and the second 71002, whichever parent
    // holds them.
    int nestedMenuItems;
};

// The key of a menu item: its command number, or for an item that opens a
// submenu 70001 + position at the top level and 71001 + n below.
int MenuItemKey(MenuWalk* walk, const MENUITEMINFOW& item, bool topLevel, int position)
{
    if (!item.hSubMenu)
        return static_cast<int>(item.wID);
    if (topLevel)
        return kTopLevelMenuKey + position;
    // Only items that passed ReadMenuItem reach here, so textless items never use up a number.
    return kNestedMenuKey + walk->nestedMenuItems++;
}

// Reads the item at position: text (up to 4096 characters), command number
// and submenu. Returns 0 for items without text.
int ReadMenuItem(HMENU menu, int position, MENUITEMINFOW* item, wchar_t* text)
{
    *item = MENUITEMINFOW{};
    item->cbSize = sizeof(*item);
    item->fMask = MIIM_STRING | MIIM_ID | MIIM_SUBMENU;
    item->dwTypeData = text;
    // cch is the buffer's capacity in characters, so longer item texts come back cut to fit.
    item->cch = kLanguageValueChars;
    // Cleared first so that a failed read or a separator reads as empty and is skipped.
    text[0] = L'\0';
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, item))
        return 0;
    return text[0] != L'\0';
}

void WalkMenuItems(MenuWalk* walk, HMENU menu, bool topLevel)
{
    // Each recursion level allocates its own buffer; if that fails, this menu and everything under
    // it go unvisited.
    wchar_t* text = static_cast<wchar_t*>(malloc(sizeof(wchar_t) * kLanguageValueChars));
    if (!text)
        return;
    // GetMenuItemCount gives -1 on failure, which leaves the loop with nothing to do.
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        MENUITEMINFOW item;
        if (!ReadMenuItem(menu, position, &item, text))
            continue;
        // item.hSubMenu was read before the visitor runs, so a visitor that rewrites the text does
        // not affect the descent into the submenu that follows.
        walk->visit(menu, position, MenuItemKey(walk, item, topLevel, position), text, walk->context);
        if (item.hSubMenu)
            WalkMenuItems(walk, item.hSubMenu, false);
    }
    free(text);
}

// Work buffers reused for every item; LoadTranslatedMenu allocates one per menu.
struct MenuTranslation {
    wchar_t section[kLanguageSectionChars];
    wchar_t value[kLanguageValueChars];
    // The translated text and the item's accelerator text after it.
    wchar_t combined[kLanguageValueChars * 2];
};

void TranslateMenuItem(HMENU menu, int position, int key, const wchar_t* text, void* context)
{
    MenuTranslation* work = static_cast<MenuTranslation*>(context);
    // Items with no entry in the section keep their resource text.
    if (!ReadNumberedLanguageValue(ActiveLanguageFile(), work->section, key, work->value, kLanguageValueChars))
        return;
    // Everything from the first tab of the original text on is kept, so "&Open\tCtrl+O" translated
    // as "&Öffnen" becomes "&Öffnen\tCtrl+O".
    const wchar_t* tab = wcschr(text, L'\t');
    CopyBounded(work->combined, work->value, kLanguageValueChars * 2);
    // The room passed is the buffer size less the current length and one for the terminator, so a
    // long accelerator is cut to fit.
    if (tab)
        wcsncat(work->combined, tab, kLanguageValueChars * 2 - 1 - wcslen(work->combined));
    // Only the text changes; the item keeps its submenu and states.
    MENUITEMINFOW update{};
    update.cbSize = sizeof(update);
    update.fMask = MIIM_STRING;
    update.dwTypeData = work->combined;
    SetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &update);
}

// ---- Dialogs ---------------------------------------------------------------

struct DialogTranslation {
    wchar_t section[kLanguageSectionChars];
    wchar_t value[kLanguageValueChars];
};

BOOL CALLBACK TranslateChild(HWND child, LPARAM context)
{
    // Controls without an entry keep their text, and returning TRUE keeps EnumChildWindows going.
    DialogTranslation* work = reinterpret_cast<DialogTranslation*>(context);
    if (ReadNumberedLanguageValue(ActiveLanguageFile(), work->section, GetDlgCtrlID(child), work->value,
                                  kLanguageValueChars))
        SetWindowTextW(child, work->value);
    return TRUE;
}

BOOL CALLBACK MarkRightToLeft(HWND child, LPARAM)
{
    // ORs the flag into the existing extended style so the other bits stay.
    SetWindowLongPtrW(child, GWL_EXSTYLE, GetWindowLongPtrW(child, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    return TRUE;
}

BOOL CALLBACK MirrorChild(HWND child, LPARAM)
{
    HWND parent = GetParent(child);
    RECT r;
    RECT client;
    // A child whose rectangles cannot be read stays in place and enumeration continues.
    if (!GetWindowRect(child, &r) || !GetClientRect(parent, &client))
        return TRUE;
    // Turns both screen corners of the child into the parent's client coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    // Puts the child as far from the right side as it was from the left: in a client area 400
    // wide, a child spanning 10 to 110 moves to start at 290 and ends at 390. Size and top stay.
    SetWindowPos(child, nullptr, client.right - r.right - client.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
}

}  // namespace

bool IsTranslatedDialog(int templateNumber)
{
    return templateNumber != IDD_EXCEPTION;
}

void ForEachKeyedMenuItem(HMENU menu, MenuItemVisitor visit, void* context)
{
    // The nested counter starts at zero for every walk, so the same menu always gets the same
    // keys.
    MenuWalk walk{visit, context, 0};
    WalkMenuItems(&walk, menu, true);
}

HMENU LoadTranslatedMenu(int menuNumber)
{
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(menuNumber));
    // An empty active file name means no translation; a failed load returns null as it is.
    if (!menu || !ActiveLanguageFile()[0])
        return menu;
    MenuTranslation* work = static_cast<MenuTranslation*>(malloc(sizeof(MenuTranslation)));
    if (!work)
        return menu;
    MenuSectionName(menuNumber, work->section);
    ForEachKeyedMenuItem(menu, TranslateMenuItem, work);
    free(work);
    return menu;
}

void TranslateDialog(int templateNumber, HWND dialog)
{
    // Nothing happens without an active language file or a window, or for dialogs that
    // IsTranslatedDialog excludes.
    if (!ActiveLanguageFile()[0] || !dialog || !IsTranslatedDialog(templateNumber))
        return;
    DialogTranslation* work = static_cast<DialogTranslation*>(malloc(sizeof(DialogTranslation)));
    if (!work)
        return;
    DialogSectionName(templateNumber, work->section);
    if (ReadLanguageValue(ActiveLanguageFile(), work->section, L"caption", work->value, kLanguageValueChars))
        SetWindowTextW(dialog, work->value);
    // EnumChildWindows reaches controls at every level, not only direct children.
    EnumChildWindows(dialog, TranslateChild, reinterpret_cast<LPARAM>(work));
    free(work);
}

void ApplyRightToLeft(HWND dialog)
{
    if (!IsRightToLeft() || !dialog)
        return;
    // Mirroring twice would put every control back where it was.
    if (GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)
        return;
    // Children are marked before they are moved. The dialog gets the flag only after both passes,
    // and since that flag is the guard above, it must stay the last step.
    EnumChildWindows(dialog, MarkRightToLeft, 0);
    EnumChildWindows(dialog, MirrorChild, 0);
    SetWindowLongPtrW(dialog, GWL_EXSTYLE, GetWindowLongPtrW(dialog, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
}
