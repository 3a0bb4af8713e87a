// Starting this program again with an elevated token: the "runas" verb asks
// the user through the UAC prompt, and the new instance gets the same
// command line.
#pragma once

#include <windows.h>
#include <shellapi.h>

// The arguments of a process command line: the text after the program's
// name (quoted or not) and the blanks after it, as the C runtime cuts it.
const wchar_t* ArgumentsOfCommandLine(const wchar_t* commandLine);

// The request for ShellExecuteExW: program elevated ("runas") with
// arguments, shown normally, owned by owner. info points into both.
void FillElevatedStart(HWND owner, const wchar_t* program, const wchar_t* arguments, SHELLEXECUTEINFOW* info);

// Starts this program's file elevated with this process's arguments. 0 once
// the new instance has started; ERROR_CANCELLED when the user refused the
// prompt; another error when it could not start.
DWORD StartElevatedCopy(HWND owner);

// What StartElevatedCopy calls instead of ShellExecuteExW (null: that one
// again), so tests see the request without a prompt. Not used by the program.
using ShellExecuteExFunction = BOOL(WINAPI*)(SHELLEXECUTEINFOW* info);
void SetShellExecuteExForTesting(ShellExecuteExFunction function);
