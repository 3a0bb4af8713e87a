// Runs a command line (the companion) in a console of its own, as a script
// in a console window would.
//     console_signal c out|err|GOFILE COMMAND LINE...
// The command's standard output or error is a pipe; once the first line
// arrives there, Ctrl+C goes to every process of the console. Everything on
// the pipe is copied on to this program's stream of the same kind. With a
// file's path instead, Ctrl+C goes once that file exists.
//     console_signal show COMMAND LINE...
// The command's standard error is the console itself; once it ends, the
// console's text follows on standard output, each line after "console: ".
//     console_signal type WORD COMMAND LINE...
// The same, with WORD and Enter typed into the console first and the
// console's input as the command's standard input.
// The exit code is the command's.
#include <windows.h>

#include <wchar.h>

#include <string>

#include "tests/support/helper_process.h"

namespace {

BOOL WINAPI KeepRunning(DWORD)
{
    return TRUE;
}

// The next blank-separated word of text, and text moved past it.
std::wstring NextWord(const wchar_t** text)
{
    const wchar_t* at = *text;
    while (*at == L' ')
        ++at;
    const wchar_t* start = at;
    while (*at && *at != L' ')
        ++at;
    std::wstring word(start, at);
    while (*at == L' ')
        ++at;
    *text = at;
    return word;
}

int Fail(const wchar_t* what)
{
    PrintLine(std::wstring(L"console_signal: ") + what + L": " + std::to_wstring(GetLastError()));
    return 99;
}

int Finish(HANDLE process)
{
    WaitForSingleObject(process, INFINITE);
    DWORD code = 99;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return static_cast<int>(code);
}

// Keys for each character of text and Enter, as if typed.
bool Type(HANDLE input, const std::wstring& text)
{
    std::wstring keys = text + L"\r";
    for (wchar_t ch : keys) {
        INPUT_RECORD records[2] = {};
        for (int i = 0; i < 2; ++i) {
            records[i].EventType = KEY_EVENT;
            records[i].Event.KeyEvent.bKeyDown = i == 0;
            records[i].Event.KeyEvent.wRepeatCount = 1;
            records[i].Event.KeyEvent.wVirtualKeyCode = ch == L'\r' ? VK_RETURN : 0;
            records[i].Event.KeyEvent.uChar.UnicodeChar = ch;
        }
        DWORD written = 0;
        if (!WriteConsoleInputW(input, records, 2, &written) || written != 2)
            return false;
    }
    return true;
}

// Every line of the console's screen buffer that holds text.
void PrintConsole(HANDLE console)
{
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    if (!GetConsoleScreenBufferInfo(console, &info))
        return;
    std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(console, &line[0], info.dwSize.X, COORD{0, y}, &read);
        const size_t end = line.find_last_not_of(L' ', read ? read - 1 : 0);
        if (read && end != std::wstring::npos)
            PrintLine(L"console: " + line.substr(0, end + 1));
    }
}

}  // namespace

int wmain()
{
    const wchar_t* rest = RestOfCommandLine();
    const std::wstring mode = NextWord(&rest);
    const bool typed = mode == L"type";
    const bool show = mode == L"show" || typed;
    const std::wstring word = typed ? NextWord(&rest) : L"";
    const std::wstring trigger = show ? L"" : NextWord(&rest);
    const DWORD watched = trigger == L"err" ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    const bool byFile = !show && trigger != L"out" && trigger != L"err";

    // A console of its own: under a test runner whose output is a pipe, Wine
    // gives a console program one that takes no control events. The
    // standard handles stay the runner's.
    const DWORD kinds[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE handed[3];
    for (int i = 0; i < 3; ++i)
        handed[i] = GetStdHandle(kinds[i]);
    FreeConsole();
    if (!AllocConsole())
        return Fail(L"AllocConsole");
    for (int i = 0; i < 3; ++i)
        SetStdHandle(kinds[i], handed[i]);
    SetConsoleCtrlHandler(KeepRunning, TRUE);

    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring commandLine(rest);
    PROCESS_INFORMATION process = {};

    if (show) {
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           &inheritable, OPEN_EXISTING, 0, nullptr);
        if (console == INVALID_HANDLE_VALUE)
            return Fail(L"CONOUT$");
        startup.hStdError = console;
        if (typed) {
            const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0,
                                             nullptr);
            if (input == INVALID_HANDLE_VALUE || !Type(input, word))
                return Fail(L"CONIN$");
            startup.hStdInput = input;
        }
        if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                            &process))
            return Fail(L"CreateProcess");
        CloseHandle(process.hThread);
        const int code = Finish(process.hProcess);
        PrintConsole(console);
        CloseHandle(console);
        return code;
    }

    if (byFile) {
        if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                            &process))
            return Fail(L"CreateProcess");
        CloseHandle(process.hThread);
        while (GetFileAttributesW(trigger.c_str()) == INVALID_FILE_ATTRIBUTES &&
               WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
        }
        if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))
            return Fail(L"GenerateConsoleCtrlEvent");
        return Finish(process.hProcess);
    }

    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    if (!CreatePipe(&reader, &writer, &inheritable, 0))
        return Fail(L"CreatePipe");
    SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
    if (watched == STD_OUTPUT_HANDLE)
        startup.hStdOutput = writer;
    else
        startup.hStdError = writer;
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return Fail(L"CreateProcess");
    CloseHandle(writer);
    CloseHandle(process.hThread);

    bool sent = false;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(reader, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        DWORD written = 0;
        WriteFile(GetStdHandle(watched), buffer, read, &written, nullptr);
        if (!sent && memchr(buffer, '\n', read)) {
            sent = true;
            if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))
                return Fail(L"GenerateConsoleCtrlEvent");
        }
    }
    CloseHandle(reader);
    return Finish(process.hProcess);
}
