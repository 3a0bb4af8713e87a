#include "app/app_modes.h"

#include <windows.h>

#include "app/command_line.h"

bool RunCommandLineExport(const CommandLine& commandLine, int* exitCode)
{
    *exitCode = kExitOk;
    return false;
}

int RunProgram(CommandLine& commandLine, const wchar_t* commandLineText, int showCommand)
{
    commandLine.Parse(commandLineText);

    if (commandLine.Find(L"/savelangfile") >= 0)
        return kExitOk;

    if (commandLine.Find(L"/deleteregkey") >= 0)
        return kExitOk;

    if (commandLine.Count() >= 2) {
        int exitCode = kExitOk;
        if (RunCommandLineExport(commandLine, &exitCode))
            return exitCode;
    }
    return kExitOk;
}
