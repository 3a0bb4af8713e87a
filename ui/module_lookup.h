// Which loaded module of a process holds an address, through the
// process-status functions or, where they are missing, the tool-help ones;
// both are bound by name once.
#pragma once

#include <windows.h>

struct ModuleRecord {
    DWORD processId;
    HMODULE module;
    wchar_t path[MAX_PATH];
    DWORD imageSize;
    ULONG_PTR base;
};

// The first module of the process whose range [base, base + size) holds
// address. False when there is none or no lookup functions exist.
bool FindModuleOfAddress(DWORD processId, ULONG_PTR address, ModuleRecord* found);

// A module path as the process-status functions report it, as a path with a
// drive: unchanged when its second character is ':'; from the drive letter
// on when a ':' comes later ("\\??\\C:\\..."); "\\SystemRoot\\..." (any case)
// in windowsFolder; another path starting with '\\' on the drive of
// windowsFolder; otherwise unchanged. Cut to size - 1 characters.
void NormalizeModulePath(const wchar_t* path, const wchar_t* windowsFolder, wchar_t* out, int size);
