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

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

const wchar_t kClassName[] = L"Tallowmere";

void Print(const std::wstring& line)
{
    const std::wstring text = line + L"\n";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &utf8[0], bytes, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    FlushFileBuffers(GetStdHandle(STD_OUTPUT_HANDLE));
}

// The command line after this program's own name, exactly as given.
const wchar_t* RestOfCommandLine()
{
    const wchar_t* at = GetCommandLineW();
    bool quoted = false;
    for (; *at; ++at) {
        if (*at == L'"')
            quoted = !quoted;
        else if (*at == L' ' && !quoted)
            break;
    }
    while (*at == L' ')
        ++at;
    return at;
}

struct Search {
    DWORD processId;
    HWND window;
};

BOOL CALLBACK FindMain(HWND window, LPARAM param)
{
    Search* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (owner == search->processId && wcscmp(className, kClassName) == 0) {
        search->window = window;
        return FALSE;
    }
    return TRUE;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[1024] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 10000, nullptr);
    return text;
}

// The status bar's part 0 once it counts rows (not the progress text).
bool IsLoaded(HWND main)
{
    const std::wstring status = TextOf(GetDlgItem(main, 257));
    return status.find(L"item(s)") != std::wstring::npos;
}

std::wstring Status(HWND main)
{
    const LRESULT rows = SendMessageW(GetDlgItem(main, 259), LVM_GETITEMCOUNT, 0, 0);
    return L"title=" + TextOf(main) + L"|status=" + TextOf(GetDlgItem(main, 257)) +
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
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        Print(L"error=cannot start " + std::to_wstring(GetLastError()));
        return 98;
    }

    Search search = {process.dwProcessId, nullptr};
    for (int i = 0; i < 1200 && !(search.window && IsLoaded(search.window)); ++i) {
        Sleep(100);
        search.window = nullptr;
        EnumWindows(FindMain, reinterpret_cast<LPARAM>(&search));
    }
    if (!search.window) {
        Print(L"error=no window");
        TerminateProcess(process.hProcess, 99);
        return 99;
    }
    HWND main = search.window;
    Print(Status(main));

    std::string line;
    while (ReadLine(&line)) {
        if (line == "status") {
            Print(Status(main));
        } else if (line.compare(0, 4, "key ") == 0) {
            const UINT key = static_cast<UINT>(atoi(line.c_str() + 4));
            HWND list = GetDlgItem(main, 259);
            PostMessageW(list, WM_KEYDOWN, key, 1);
            PostMessageW(list, WM_KEYUP, key, 0xC0000001);
            Print(L"ok");
        } else if (line.compare(0, 8, "command ") == 0) {
            PostMessageW(main, WM_COMMAND, MAKEWPARAM(atoi(line.c_str() + 8), 0), 0);
            Print(L"ok");
        } else if (line == "close") {
            PostMessageW(main, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
                Print(L"exit=running");
                TerminateProcess(process.hProcess, 99);
                return 99;
            }
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            Print(L"exit=" + std::to_wstring(code));
            return 0;
        } else {
            Print(L"error=unknown command");
        }
    }
    TerminateProcess(process.hProcess, 97);
    return 97;
}
