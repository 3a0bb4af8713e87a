// Small routines for the controls of a dialog. toControls copies the
// object's value into the control (true) or reads it back (false).
#pragma once

#include <windows.h>

// SetDlgItemTextW, or GetDlgItemTextW with at most maxChars characters
// (terminator included) into buffer.
void ExchangeText(HWND dialog, bool toControls, int control, wchar_t* buffer, int maxChars);

// Empties an edit control that held a secret (a password) so that no copy of
// it stays in the control's memory: every character is first overwritten in
// place, one at a time (a replaced selection is copied to a freed block on
// its way out), and the filler is then deleted over the undo buffer.
void WipeEditText(HWND edit);

// To the control: selects the first item whose item data equals *value (the
// selection stays when none does). From the control: the item data of the
// selected item, or 0 when nothing is selected.
void ExchangeComboData(HWND dialog, bool toControls, int control, int* value);

// Adds text with data as its item data; returns the index, or a negative
// value (CB_ERR, CB_ERRSPACE) when the item could not be added.
int AddComboItem(HWND combo, const wchar_t* text, LPARAM data);

void EnableControl(HWND dialog, int control, bool enable);
void FocusControl(HWND dialog, int control);
// A value the dialog cannot take: a warning beep, the focus to the edit
// control and its text selected for typing over.
void RefuseEditValue(HWND dialog, int control);

// A child window of the dialog with empty text, no menu and the program
// module; null on failure.
HWND CreateChild(HWND dialog, DWORD exStyle, const wchar_t* className, DWORD style, int x, int y,
                 int width, int height);

// ORs bits into the window's extended style.
void AddExStyle(HWND window, LONG_PTR bits);
