// Test helper: box_watcher [--no-std-handles] PROGRAM [ARGS...]
// Starts PROGRAM with the rest of the command line as it was given (with
// --no-std-handles as a program started from Explorer: no standard input,
// output or error at all), closes
// every message box the program shows (pressing OK) and prints, in UTF-8,
// one "box: CAPTION | TEXT" line per box and finally "exit: CODE". Returns
// the program's exit code, or 99 when the program is still running after
// two minutes (it is then ended).
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/dialogs.h"
#include "tests/support/helper_process.h"

int wmain()
{
    std::wstring commandLine = RestOfCommandLine();
    const std::wstring noHandles = L"--no-std-handles ";
    const bool withHandles = commandLine.compare(0, noHandles.size(), noHandles) != 0;
    if (!withHandles)
        commandLine.erase(0, noHandles.size());
    if (commandLine.empty()) {
        PrintLine(L"usage: box_watcher [--no-std-handles] PROGRAM [ARGS...]");
        return 98;
    }
    PROCESS_INFORMATION process = {};
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = withHandles ? 0 : STARTF_USESTDHANDLES;
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, withHandles ? TRUE : FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        PrintLine(L"start failed: " + std::to_wstring(GetLastError()));
        return 97;
    }
    const ULONGLONG deadline = GetTickCount64() + 120000;
    HWND lastBox = nullptr;
    while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
        if (GetTickCount64() > deadline) {
            TerminateProcess(process.hProcess, 99);
            PrintLine(L"timeout");
            return 99;
        }
        const std::vector<HWND> boxes = VisibleDialogsOf(process.dwProcessId);
        if (boxes.empty() || boxes[0] == lastBox)
            continue;
        HWND box = boxes[0];
        lastBox = box;
        PrintLine(L"box: " + WindowText(box) + L" | " + StaticTexts(box));
        ClickButton(box, IDOK);
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    PrintLine(L"exit: " + std::to_wstring(code));
    return static_cast<int>(code);
}
