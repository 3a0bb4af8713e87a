#include "app/app_modes.h"

#include <windows.h>

#include "app/cli/command_line.h"
#include "app/cli/command_request.h"
#include "app/cli/companion_link.h"
#include "app/cli/output_lines.h"
#include "app/language_template.h"
#include "app/window/main_window.h"
#include "app/window/main_window_rules.h"
#include "app/window/message_loop.h"
#include "channels/computer_list.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "util/errors.h"
#include "util/strings.h"

namespace {

// On standard output when there is one, else in a box: a program started
// from Explorer or an unredirected console has none.
void ShowUsage()
{
    StringBuffer usage;
    BuildUsageText(&usage);
    if (HasStandardHandle(STD_OUTPUT_HANDLE))
        WriteOutputText(usage.Value());
    else
        MessageBoxW(nullptr, usage.Value(), kProductName, MB_OK | MB_ICONINFORMATION);
}

int RunWindow(const CommandRequest& request)
{
    MainWindowOptions options;
    WindowOptionsOf(request, &options);
    MainWindow window(options);
    if (!window.CreateMainWindow())
        return kExitFailure;
    ShowWindow(window.Handle(), window.FirstShowCommand());
    UpdateWindow(window.Handle());
    HACCEL accelerators = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_ACCEL_MAIN));
    RunMessageLoop(window, accelerators);
    return kExitOk;
}

// The companion waits for the program it started, and a script for the
// companion: the window runs as a process of its own, which nobody waits for.
int StartWindowApart()
{
    wchar_t program[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return kExitFailure;
    STARTUPINFOW info = {};
    info.cb = sizeof(info);
    PROCESS_INFORMATION started = {};
    // CreateProcessW may write into the command line.
    StringBuffer commandLine;
    if (!commandLine.Assign(GetCommandLineW()))
        return kExitFailure;
    if (!CreateProcessW(program, const_cast<wchar_t*>(commandLine.Value()), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &info, &started))
        return kExitFailure;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return kExitOk;
}

}  // namespace

void WindowOptionsOf(const CommandRequest& request, MainWindowOptions* options)
{
    options->noSaveLoad = request.noSaveLoad;
    options->computerList[0] = L'\0';
    options->user[0] = L'\0';
    if (!request.windowOnComputers)
        return;
    // The request refused a list that does not fit.
    JoinComputerNames(request.computers, options->computerList, kComputerListChars);
    if (request.user)
        CopyBounded(options->user, request.user, kUserNameChars);
}

int RunProgram(const wchar_t* commandLineText)
{
    // Before anything can start another process.
    const bool fromCompanion = TakeCompanionStop();
    CommandLine commandLine;
    commandLine.Parse(commandLineText);
    CommandRequest request;
    const bool wellFormed = ParseCommandRequest(commandLine, &request);
    // The window does not belong to the companion's console: closing that
    // must not take the window along.
    if (fromCompanion && request.mode != RunMode::Window)
        JoinCompanionConsole();

    if (request.mode == RunMode::LanguageTemplate) {
        WriteLanguageTemplate();
        return kExitOk;
    }
    LoadLanguageFile();
    if (!wellFormed) {
        StringBuffer problem;
        DescribeProblem(request, &problem);
        // A monitoring system reads a wrong command line as UNKNOWN.
        if (request.Checks()) {
            CheckFindings findings;
            findings.problem = problem.Value();
            return WriteCheck(request.check, findings);
        }
        // A window started from a shortcut has nowhere else to say it.
        if (request.mode == RunMode::Window && !HasStandardHandle(STD_ERROR_HANDLE))
            MessageBoxW(nullptr, problem.Value(), kProductName, MB_OK | MB_ICONWARNING);
        else
            WriteErrorText(problem.Value());
        return kExitExportFailed;
    }
    switch (request.mode) {
    case RunMode::EndAtOnce:
        return kExitOk;
    case RunMode::Help:
        ShowUsage();
        return kExitOk;
    case RunMode::Script:
        return RunCommandRequest(request);
    default:
        return fromCompanion ? StartWindowApart() : RunWindow(request);
    }
}
