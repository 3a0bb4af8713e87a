#include "app/app_modes.h"

#include <windows.h>

#include "app/cli/command_line.h"
#include "app/cli/export_mode.h"
#include "app/language_template.h"
#include "app/window/main_window.h"
#include "app/window/message_loop.h"
#include "resources/resource.h"
#include "settings/language_file.h"

bool RunCommandLineExport(const CommandLine& commandLine, int* exitCode)
{
    return ExportFromCommandLine(commandLine, exitCode);
}

int RunProgram(CommandLine& commandLine, const wchar_t* commandLineText, int showCommand)
{
    commandLine.Parse(commandLineText);

    if (commandLine.Find(L"/savelangfile") >= 0) {
        WriteLanguageTemplate();
        return kExitOk;
    }
    LoadLanguageFile();

    if (commandLine.Find(L"/deleteregkey") >= 0)
        return kExitOk;

    if (commandLine.Count() >= 2) {
        int exitCode = kExitOk;
        if (RunCommandLineExport(commandLine, &exitCode))
            return exitCode;
    }

    MainWindowOptions options;
    options.noSaveLoad = commandLine.Find(L"/nosaveload") >= 0;
    MainWindow window(options);
    if (!window.CreateMainWindow())
        return kExitFailure;
    ShowWindow(window.Handle(), window.FirstShowCommand());
    UpdateWindow(window.Handle());
    HACCEL accelerators = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_ACCEL_MAIN));
    RunMessageLoop(window, accelerators);
    return kExitOk;
}
