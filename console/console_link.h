// What tallowmere.exe and its console companion, tallowmere.com, share: the
// variable that hands the stop event down, console handles as Windows 7
// hands them down, and Ctrl+C and Ctrl+Break that ask for a stop instead of
// ending the process.
#pragma once

#include <windows.h>

// The environment variable through which the companion names the inherited
// event: the handle's value in hexadecimal.
constexpr wchar_t kCompanionStopVariable[] = L"TALLOWMERE_STOP_EVENT";

// Windows 7 hands console handles down as pseudo handles (the low two bits
// set): they mean something only in a console's own handle table, and
// cannot be copied into a list of inherited handles.
inline bool IsConsolePseudoHandle(HANDLE handle)
{
    return (reinterpret_cast<ULONG_PTR>(handle) & 3) == 3;
}

// From now on Ctrl+C and Ctrl+Break in the console call stop and leave the
// process running; closing the console, logging off and shutting down end
// it all the same (the handler calls stop first). One stop per process.
void HandleConsoleStop(void (*stop)());
// The console's default handling again.
void StopHandlingConsoleStop();
