/*
 * Hands a file or address to the shell's "open" verb.
 */
#include "app/shell/shell_open.h"

#include <shellapi.h>

bool OpenWithShell(HWND owner, const wchar_t* target)
{
    const HINSTANCE result = ShellExecuteW(owner, L"open", target, L"", L"", SW_SHOW);
    // ShellExecuteW signals success with values above 32.
    return reinterpret_cast<INT_PTR>(result) > 32;
}
