// Pieces of the helper programs the Python tests run (box_watcher,
// window_driver): they start the program under test with the rest of their
// own command line and report on standard output.
#pragma once

#include <windows.h>

#include <string>

// The command line after this program's own name, exactly as given.
const wchar_t* RestOfCommandLine();

// Writes one line in UTF-8 to standard output, at once.
void PrintLine(const std::wstring& line);

// Starts the command line (handles inherited or not); false with the error
// in GetLastError when it cannot.
bool StartProgram(std::wstring commandLine, bool inheritHandles, PROCESS_INFORMATION* process);
