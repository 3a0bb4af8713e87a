// tallowmere.com, the console companion that scripts run: cmd.exe and
// PowerShell take NAME.com before NAME.exe, and they wait for a console
// program, which they do not for the window program. It starts
// tallowmere.exe from its own folder with the same command line and standard
// handles, waits for it and returns its exit code; Ctrl+C and Ctrl+Break ask
// the run to stop.
#pragma once

#include <windows.h>

#include "util/containers.h"

// The program the companion starts, from the companion's own folder.
constexpr wchar_t kCompanionTarget[] = L"tallowmere.exe";

// The companion's exit code when it cannot start the program or wait for it.
constexpr DWORD kCompanionFailed = 1;

// The command line after the program's name, found as the C runtime finds
// it (up to the closing quote when it starts with one, else up to the first
// blank), with the blanks after it skipped. Points into commandLine.
const wchar_t* CommandTail(const wchar_t* commandLine);

// The full path of name in the folder of this program's file, of any
// length. False, with the last error set, when it cannot be read.
bool PathBesideThisProgram(const wchar_t* name, StringBuffer* out);

// Starts tallowmere.exe from this program's folder with the tail of
// commandLine (this program's). An empty tail opens the window: the program
// is started on its own and the companion returns 0 at once. Otherwise the
// program gets the companion's standard handles and the stop event and is
// waited for; the result is its exit code. kCompanionFailed, with a line on
// standard error naming the program, when it cannot be started or waited
// for.
DWORD RunCompanion(const wchar_t* commandLine);
