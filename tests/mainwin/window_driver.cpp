// Test helper: window_driver PROGRAM [ARGS...]
// Starts PROGRAM, waits for its main window to finish the first load and
// then follows commands read line by line from standard input, answering
// each with one line on standard output (UTF-8):
//   status         -> "title=T|status=S|rows=N|visible=0/1"
//   key VK         -> presses the virtual key (decimal) in the window's list
//   command ID     -> posts WM_COMMAND ID (menu code) to the main window
//   close          -> posts WM_CLOSE, waits for the end: "exit=CODE"
// Every answer but close is "ok" or a status line. Exits with 99 when the
// window does not appear within two minutes.
#include <windows.h>
#include <commctrl.h>

#include <stdlib.h>

#include <string>

#include "tests/support/dialogs.h"
#include "tests/support/helper_process.h"

namespace {

const wchar_t kClassName[] = L"Tallowmere";

// The status bar's part 0 once it counts rows (not the progress text).
bool IsLoaded(HWND main)
{
    const std::wstring status = WindowText(GetDlgItem(main, 257));
    return status.find(L"item(s)") != std::wstring::npos;
}

std::wstring Status(HWND main)
{
    const LRESULT rows = SendMessageW(GetDlgItem(main, 259), LVM_GETITEMCOUNT, 0, 0);
    return L"title=" + WindowText(main) + L"|status=" + WindowText(GetDlgItem(main, 257)) +
           L"|rows=" + std::to_wstring(rows) + L"|visible=" + (IsWindowVisible(main) ? L"1" : L"0");
}

bool ReadLine(std::string* line)
{
    line->clear();
    char ch;
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &ch, 1, &read, nullptr) && read == 1) {
        if (ch == '\n')
            return true;
        if (ch != '\r')
            *line += ch;
    }
    return !line->empty();
}

} // namespace

int wmain()
{
    std::wstring commandLine = RestOfCommandLine();
    PROCESS_INFORMATION process = {};
    if (!StartProgram(commandLine, false, &process)) {
        PrintLine(L"error=cannot start " + std::to_wstring(GetLastError()));
        return 98;
    }

    HWND main = nullptr;
    for (int i = 0; i < 1200 && !(main && IsLoaded(main)); ++i) {
        Sleep(100);
        main = TopWindowOf(process.dwProcessId, kClassName);
    }
    if (!main) {
        PrintLine(L"error=no window");
        TerminateProcess(process.hProcess, 99);
        return 99;
    }
    PrintLine(Status(main));

    std::string line;
    while (ReadLine(&line)) {
        if (line == "status") {
            PrintLine(Status(main));
        } else if (line.compare(0, 4, "key ") == 0) {
            const UINT key = static_cast<UINT>(atoi(line.c_str() + 4));
            HWND list = GetDlgItem(main, 259);
            PostMessageW(list, WM_KEYDOWN, key, 1);
            PostMessageW(list, WM_KEYUP, key, 0xC0000001);
            PrintLine(L"ok");
        } else if (line.compare(0, 8, "command ") == 0) {
            PostMessageW(main, WM_COMMAND, MAKEWPARAM(atoi(line.c_str() + 8), 0), 0);
            PrintLine(L"ok");
        } else if (line == "close") {
            PostMessageW(main, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
                PrintLine(L"exit=running");
                TerminateProcess(process.hProcess, 99);
                return 99;
            }
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            PrintLine(L"exit=" + std::to_wstring(code));
            return 0;
        } else {
            PrintLine(L"error=unknown command");
        }
    }
    TerminateProcess(process.hProcess, 97);
    return 97;
}
