/*
 * Entry point: registers the common control classes, suppresses the system's critical-error boxes,
 * and runs the program with a command line that is never null.
 */
#include <windows.h>

#include "app/app_modes.h"
#include "ui/common_controls.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLineText, int)
{
    if (!InitCommonControlClasses())
        return kExitFailure;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

    return RunProgram(commandLineText ? commandLineText : L"");
}
