/*
 * Registers the common control classes through InitCommonControlsEx, looked up at run time in
 * comctl32.dll. When that lookup fails it uses InitCommonControls, and it reports a failure in a
 * message box.
 */
#include "ui/common_controls.h"

#include <windows.h>
#include <commctrl.h>

#include "util/system_library.h"

bool InitCommonControlClasses()
{
    using InitEx = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    BOOL ok = TRUE;
    HMODULE comctl = LoadSystemLibrary(L"comctl32.dll");
    InitEx initEx = comctl ? reinterpret_cast<InitEx>(
                                 reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControlsEx")))
                           : nullptr;
    if (initEx) {
        INITCOMMONCONTROLSEX icc{sizeof(icc), 0xFF};
        ok = initEx(&icc);
    } else {
        // InitCommonControls returns nothing, so ok stays TRUE on this path.
        InitCommonControls();
    }
    if (comctl)
        FreeLibrary(comctl);
    if (!ok) {
        MessageBoxW(nullptr, L"Error: Cannot load the common control classes.", L"Error", MB_ICONWARNING);
        return false;
    }
    return true;
}
