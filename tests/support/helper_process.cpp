/*
 * Supports small driver programs: reading what follows their own name on the command line,
 * printing UTF-8 lines to standard output at once, and starting a child process.
 */
#include "tests/support/helper_process.h"

#include "tests/support/text.h"

const wchar_t* RestOfCommandLine()
{
    const wchar_t* at = GetCommandLineW();
    bool quoted = false;
    // A space ends the program name only outside double quotes, so "C:\My Dir\x.exe" -a leaves
    // "-a".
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

void PrintLine(const std::wstring& line)
{
    const std::string utf8 = ToUtf8(line + L"\n");
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    FlushFileBuffers(GetStdHandle(STD_OUTPUT_HANDLE));
}

bool StartProgram(std::wstring commandLine, bool inheritHandles, PROCESS_INFORMATION* process)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    // CreateProcessW may write into the command-line buffer, which is why it takes a copy.
    return CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, inheritHandles ? TRUE : FALSE, 0, nullptr,
                          nullptr, &startup, process) != FALSE;
}
