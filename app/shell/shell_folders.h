// The user's Documents folder and the system's folder picker.
#pragma once

#include <windows.h>

// The Documents folder of the user; false, and out empty, when the system
// names none.
bool DocumentsFolder(wchar_t* out, int size);

// Lets the user pick a folder of the file system, starting at folder when it
// exists. True with the choice in folder; false when cancelled.
bool PickFolder(HWND owner, const wchar_t* title, wchar_t* folder, int size);
