// Test helper: box_watcher PROGRAM [ARGS...]
// Starts PROGRAM with the rest of the command line as it was given, closes
// every message box the program shows (pressing OK) and prints, in UTF-8,
// one "box: CAPTION | TEXT" line per box and finally "exit: CODE". Returns
// the program's exit code, or 99 when the program is still running after
// two minutes (it is then ended).
#include <windows.h>

#include <string>

namespace {

void Print(const std::wstring& line)
{
    const std::wstring text = line + L"\n";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &utf8[0], bytes, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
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

struct BoxSearch {
    DWORD processId;
    HWND box;
};

BOOL CALLBACK FindBox(HWND window, LPARAM param)
{
    BoxSearch* search = reinterpret_cast<BoxSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (owner == search->processId && wcscmp(className, L"#32770") == 0 && IsWindowVisible(window)) {
        search->box = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectStaticText(HWND child, LPARAM param)
{
    wchar_t className[64] = {};
    GetClassNameW(child, className, 64);
    if (_wcsicmp(className, L"Static") != 0)
        return TRUE;
    wchar_t text[1024] = {};
    GetWindowTextW(child, text, 1024);
    std::wstring* collected = reinterpret_cast<std::wstring*>(param);
    if (text[0]) {
        if (!collected->empty())
            *collected += L" ";
        *collected += text;
    }
    return TRUE;
}

} // namespace

int wmain()
{
    std::wstring commandLine = RestOfCommandLine();
    if (commandLine.empty()) {
        Print(L"usage: box_watcher PROGRAM [ARGS...]");
        return 98;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        Print(L"start failed: " + std::to_wstring(GetLastError()));
        return 97;
    }
    const ULONGLONG deadline = GetTickCount64() + 120000;
    HWND lastBox = nullptr;
    while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
        if (GetTickCount64() > deadline) {
            TerminateProcess(process.hProcess, 99);
            Print(L"timeout");
            return 99;
        }
        BoxSearch search = {process.dwProcessId, nullptr};
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (!search.box || search.box == lastBox)
            continue;
        lastBox = search.box;
        wchar_t caption[256] = {};
        GetWindowTextW(search.box, caption, 256);
        std::wstring text;
        EnumChildWindows(search.box, CollectStaticText, reinterpret_cast<LPARAM>(&text));
        Print(L"box: " + std::wstring(caption) + L" | " + text);
        PostMessageW(search.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(search.box, IDOK)));
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    Print(L"exit: " + std::to_wstring(code));
    return static_cast<int>(code);
}
