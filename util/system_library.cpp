#include "util/system_library.h"

#include <wchar.h>

namespace {

bool SearchFlagsSupported()
{
    // The LOAD_LIBRARY_SEARCH_* flags exist where AddDllDirectory does
    // (Windows 8, or Windows 7 with KB2533623).
    static int supported = -1;
    if (supported < 0) {
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        supported = kernel && GetProcAddress(kernel, "AddDllDirectory") ? 1 : 0;
    }
    return supported == 1;
}

HMODULE LoadByFullPath(const wchar_t* name, DWORD flags)
{
    wchar_t path[MAX_PATH];
    UINT length = GetSystemDirectoryW(path, MAX_PATH);
    size_t nameLength = wcslen(name);
    if (length == 0 || length + 1 + nameLength >= MAX_PATH) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    path[length++] = L'\\';
    wmemcpy(path + length, name, nameLength + 1);
    return LoadLibraryExW(path, nullptr, flags);
}

}  // namespace

HMODULE LoadSystemLibrary(const wchar_t* name, DWORD extraFlags)
{
    // Wine ignores the search flags for data-file loads and would take a
    // planted copy from the program's folder; a full path holds everywhere.
    const DWORD dataOnly = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;
    if (extraFlags & dataOnly)
        return LoadByFullPath(name, extraFlags);
    if (SearchFlagsSupported())
        return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32 | extraFlags);
    // Without the flags, the full path keeps the search order out of it; the
    // library's own dependencies are then searched from its folder.
    return LoadByFullPath(name, LOAD_WITH_ALTERED_SEARCH_PATH | extraFlags);
}
