#pragma once
#include <windows.h>

// Loads a DLL of the operating system from the system folder only, never from
// the program's folder or the current directory, so a planted copy cannot run.
// extraFlags may add LOAD_LIBRARY_AS_DATAFILE and the like.
HMODULE LoadSystemLibrary(const wchar_t* name, DWORD extraFlags = 0);
