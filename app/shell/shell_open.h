#pragma once

#include <windows.h>

// Opens target (a file or an address) with the shell's "open" verb; true
// when the shell accepted the request.
bool OpenWithShell(HWND owner, const wchar_t* target);
