#pragma once
#include <windows.h>

// Loads a DLL of the operating system from the system folder only, never from
// the program's folder or the current directory, so a planted copy cannot run.
// extraFlags may add LOAD_LIBRARY_AS_DATAFILE and the like.
HMODULE LoadSystemLibrary(const wchar_t* name, DWORD extraFlags = 0);

// The function name of library as a pointer of type Fn; null when the
// library or the function is missing (an older Windows).
template <typename Fn>
Fn BindFunction(HMODULE library, const char* name)
{
    return library ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name))) : nullptr;
}
