/*
 * Small helpers that read and write the values of dialog controls, fill and select combo box
 * items, enable and focus controls, and create child windows. ExchangeText and ExchangeComboData
 * follow the ExchangeData direction flag. WipeEditText overwrites a secret in an edit control
 * before deleting it.
 */
#include "ui/dialog_controls.h"

void ExchangeText(HWND dialog, bool toControls, int control, wchar_t* buffer, int maxChars)
{
    if (!buffer)
        return;
    // maxChars does not matter in this direction.
    if (toControls) {
        SetDlgItemTextW(dialog, control, buffer);
        return;
    }
    if (maxChars < 1)
        return;
    // GetDlgItemTextW leaves the buffer untouched when the control is missing.
    buffer[0] = L'\0';
    GetDlgItemTextW(dialog, control, buffer, maxChars);
}

void WipeEditText(HWND edit)
{
    if (!edit)
        return;
    // The length in place: the buffer is neither grown nor moved.
    const int length = GetWindowTextLengthW(edit);
    for (int i = 0; i < length; ++i) {
        // Each character is selected alone and replaced without undo; "abc" becomes "*bc", then
        // "**c", then "***".
        SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(i), static_cast<LPARAM>(i + 1));
        SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"*"));
    }
    // Deleting the filler as an undoable edit writes it over the start of the
    // undo buffer, where text the user deleted while typing may still be.
    SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    // This final deletion is made undoable (TRUE), after the undo buffer was emptied.
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
    SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
}

void ExchangeComboData(HWND dialog, bool toControls, int control, int* value)
{
    if (!value)
        return;
    HWND combo = GetDlgItem(dialog, control);
    if (!toControls) {
        const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        *value = selected == CB_ERR ? 0 : static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, selected, 0));
        return;
    }
    // If CB_GETCOUNT returns CB_ERR (-1), the loop does not run and the selection stays.
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, i, 0)) == *value) {
            SendMessageW(combo, CB_SETCURSEL, i, 0);
            return;
        }
    }
}

int AddComboItem(HWND combo, const wchar_t* text, LPARAM data)
{
    // A null text is added as an empty item. In a sorted combo box the returned index is the
    // sorted position.
    const LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : L""));
    if (index >= 0)
        SendMessageW(combo, CB_SETITEMDATA, index, data);
    return static_cast<int>(index);
}

void EnableControl(HWND dialog, int control, bool enable)
{
    EnableWindow(GetDlgItem(dialog, control), enable ? TRUE : FALSE);
}

void FocusControl(HWND dialog, int control)
{
    SetFocus(GetDlgItem(dialog, control));
}

HWND CreateChild(HWND dialog, DWORD exStyle, const wchar_t* className, DWORD style, int x, int y,
                 int width, int height)
{
    return CreateWindowExW(exStyle, className, L"", style, x, y, width, height, dialog, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

void AddExStyle(HWND window, LONG_PTR bits)
{
    // Bits are only ORed in, never cleared.
    SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | bits);
}

void RefuseEditValue(HWND dialog, int control)
{
    MessageBeep(MB_ICONWARNING);
    HWND edit = GetDlgItem(dialog, control);
    SetFocus(edit);
    // The range 0 to -1 selects all of the text.
    SendMessageW(edit, EM_SETSEL, 0, -1);
}
