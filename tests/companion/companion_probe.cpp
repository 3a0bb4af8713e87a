// Stands in for tallowmere.exe beside a copy of the companion: takes the
// stop event and joins the console as the program does, reports on standard
// output what it was handed, copies standard input there, writes a line to
// standard error and ends with the exit code its first argument names.
// Without arguments, as the window, it waits for a file "go" beside it and
// then writes its report into "report.txt" there instead.
#include <windows.h>

#include <stdlib.h>
#include <wchar.h>

#include <string>

#include "app/cli/companion_link.h"
#include "companion/companion_launch.h"
#include "tests/support/helper_process.h"
#include "tests/support/text.h"

namespace {

// Bytes as they are, so that the test sees exactly what passed through.
void WriteBytes(DWORD which, const char* bytes, DWORD count)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(which), bytes, count, &written, nullptr);
}

void CopyInput()
{
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof(buffer), &read, nullptr) && read > 0)
        WriteBytes(STD_OUTPUT_HANDLE, buffer, read);
}

// The path of name beside this program.
std::wstring Beside(const wchar_t* name)
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.rfind(L'\\') + 1) + name;
}

int ReportAsWindow(bool stop)
{
    while (GetFileAttributesW(Beside(L"go").c_str()) == INVALID_FILE_ATTRIBUTES)
        Sleep(20);
    const HANDLE file = CreateFileW(Beside(L"report.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const std::string report = ToUtf8(L"command=" + std::wstring(GetCommandLineW()) + L"\nstop=" + (stop ? L"1" : L"0"));
    DWORD written = 0;
    WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const bool stop = TakeCompanionStop();
    wchar_t leftover[32];
    const bool variableLeft = GetEnvironmentVariableW(kCompanionStopVariable, leftover, 32) != 0;
    if (!*CommandTail(GetCommandLineW()))
        return ReportAsWindow(stop);
    if (stop)
        JoinCompanionConsole();
    DWORD mode = 0;
    const bool errorIsConsole = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;

    PrintLine(L"command=" + std::wstring(GetCommandLineW()));
    PrintLine(std::wstring(L"stop=") + (stop ? L"1" : L"0"));
    PrintLine(std::wstring(L"variable=") + (variableLeft ? L"left" : L"gone"));
    PrintLine(std::wstring(L"console=") + (errorIsConsole ? L"1" : L"0"));

    const char line[] = "probe: Fehler \xc3\xa4\xc3\xb6\xc3\xbc\r\n";
    WriteBytes(STD_ERROR_HANDLE, line, sizeof(line) - 1);
    PrintLine(L"input=");
    CopyInput();
    return static_cast<int>(wcstoul(CommandTail(GetCommandLineW()), nullptr, 0));
}
