/*
 * Finds which module of a given process spans an address. Both function sets are resolved by name
 * on first use and cached in file-level state, with a tried flag so each set is looked up only
 * once. The process-status set is preferred on the NT family, and tool-help is the fallback.
 * Process-status paths are rewritten into drive form by NormalizeModulePath with the cached
 * Windows folder, while tool-help paths are copied as given.
 */
#include "ui/module_lookup.h"

#include <psapi.h>
#include <tlhelp32.h>
#include <wchar.h>

#include "util/strings.h"
#include "util/system_library.h"

namespace {

// Upper bound on the module handles one enumeration reads; it is also the size of the
// moduleHandles buffer.
constexpr int kMaxModules = 8192;

using EnumProcessModulesFn = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*);
using GetModuleFileNameExFn = DWORD(WINAPI*)(HANDLE, HMODULE, wchar_t*, DWORD);
using GetModuleInformationFn = BOOL(WINAPI*)(HANDLE, HMODULE, MODULEINFO*, DWORD);
using CreateSnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
using ModuleWalkFn = BOOL(WINAPI*)(HANDLE, MODULEENTRY32W*);

struct ProcessStatusApi {
    bool tried = false;
    HMODULE library = nullptr;
    EnumProcessModulesFn enumModules = nullptr;
    GetModuleFileNameExFn fileName = nullptr;
    GetModuleInformationFn information = nullptr;
};

struct ToolHelpApi {
    bool tried = false;
    bool bound = false;
    CreateSnapshotFn createSnapshot = nullptr;
    ModuleWalkFn first = nullptr;
    ModuleWalkFn next = nullptr;
};

ProcessStatusApi processStatus;
ToolHelpApi toolHelp;
// Kept at file scope to spare the stack; each process-status lookup overwrites it.
HMODULE moduleHandles[kMaxModules];

// Frees the library once the program ends.
struct ProcessStatusRelease {
    ~ProcessStatusRelease()
    {
        if (processStatus.library)
            FreeLibrary(processStatus.library);
    }
} processStatusRelease;

bool IsNtFamily()
{
    // Stays -1 until the first query. A failed version query caches 0, which counts as not NT and
    // leads to tool-help.
    static int platform = -1;
    if (platform < 0) {
        OSVERSIONINFOW version = {};
        version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        platform = GetVersionExW(&version) ? static_cast<int>(version.dwPlatformId) : 0;
#pragma GCC diagnostic pop
    }
    return platform == VER_PLATFORM_WIN32_NT;
}

bool BindProcessStatus()
{
    if (processStatus.tried)
        return processStatus.library != nullptr;
    processStatus.tried = true;
    HMODULE library = LoadSystemLibrary(L"psapi.dll");
    if (!library)
        return false;
    processStatus.enumModules = BindFunction<EnumProcessModulesFn>(library, "EnumProcessModules");
    processStatus.fileName = BindFunction<GetModuleFileNameExFn>(library, "GetModuleFileNameExW");
    processStatus.information = BindFunction<GetModuleInformationFn>(library, "GetModuleInformation");
    // The set counts as complete only when two more names also resolve. Otherwise the library is
    // released, and because processStatus.library stays null, the bound pointers are never called.
    const bool complete = processStatus.enumModules && processStatus.fileName && processStatus.information &&
                          GetProcAddress(library, "GetModuleBaseNameW") && GetProcAddress(library, "EnumProcesses");
    if (!complete) {
        FreeLibrary(library);
        return false;
    }
    processStatus.library = library;
    return true;
}

bool BindToolHelp()
{
    if (toolHelp.tried)
        return toolHelp.bound;
    toolHelp.tried = true;
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel)
        return false;
    // The wide entry points: the entry size below is that of the wide record,
    // which the narrow functions would reject or fill with narrow text.
    toolHelp.createSnapshot = BindFunction<CreateSnapshotFn>(kernel, "CreateToolhelp32Snapshot");
    toolHelp.first = BindFunction<ModuleWalkFn>(kernel, "Module32FirstW");
    toolHelp.next = BindFunction<ModuleWalkFn>(kernel, "Module32NextW");
    // As with process status, two process-walk names must also exist for the set to count.
    toolHelp.bound = toolHelp.createSnapshot && toolHelp.first && toolHelp.next &&
                     GetProcAddress(kernel, "Process32FirstW") && GetProcAddress(kernel, "Process32NextW");
    return toolHelp.bound;
}

const wchar_t* WindowsFolder()
{
    static wchar_t folder[MAX_PATH];
    static bool asked = false;
    if (!asked) {
        asked = true;
        const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
        // A failed query, or a folder that does not fit, caches an empty string. That leaves the
        // SystemRoot rewrite with no folder in front and the plain-backslash case unchanged.
        if (length == 0 || length >= MAX_PATH)
            folder[0] = L'\0';
    }
    return folder;
}

bool Contains(ULONG_PTR base, DWORD size, ULONG_PTR address)
{
    // Subtracting instead of adding base + size avoids wrap-around at the top of the address
    // space: base 0x10000 with size 0x2000 holds 0x11FFF but not 0x12000.
    return address >= base && address - base < size;
}

bool FindWithProcessStatus(DWORD processId, ULONG_PTR address, ModuleRecord* found)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process)
        return false;
    DWORD needed = 0;
    bool hit = false;
    if (processStatus.enumModules(process, moduleHandles, sizeof(moduleHandles), &needed)) {
        // needed gives the bytes for all modules even when the buffer was too small, so it is
        // clamped; with 8-byte handles, 80 bytes means 10 modules.
        const DWORD count = needed / sizeof(HMODULE) < kMaxModules ? needed / sizeof(HMODULE) : kMaxModules;
        for (DWORD i = 0; i < count && !hit; ++i) {
            MODULEINFO info = {};
            if (!processStatus.information(process, moduleHandles[i], &info, sizeof(info)))
                continue;
            const ULONG_PTR base = reinterpret_cast<ULONG_PTR>(info.lpBaseOfDll);
            if (!Contains(base, info.SizeOfImage, address))
                continue;
            wchar_t reported[MAX_PATH];
            const DWORD length = processStatus.fileName(process, moduleHandles[i], reported, MAX_PATH);
            // A returned length of MAX_PATH would put the terminator past the buffer, so it lands
            // on the last index instead; a length of 0 gives an empty name.
            reported[length < MAX_PATH ? length : MAX_PATH - 1] = L'\0';
            found->processId = processId;
            found->module = moduleHandles[i];
            NormalizeModulePath(reported, WindowsFolder(), found->path, MAX_PATH);
            found->imageSize = info.SizeOfImage;
            found->base = base;
            hit = true;
        }
    }
    CloseHandle(process);
    return hit;
}

bool FindWithToolHelp(DWORD processId, ULONG_PTR address, ModuleRecord* found)
{
    HANDLE snapshot = toolHelp.createSnapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    MODULEENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    bool hit = false;
    // The walk stops at the first hit or when the next call reports no more modules; dwSize is set
    // again before each next call.
    for (BOOL more = toolHelp.first(snapshot, &entry); more && !hit; more = toolHelp.next(snapshot, &entry)) {
        const ULONG_PTR base = reinterpret_cast<ULONG_PTR>(entry.modBaseAddr);
        if (Contains(base, entry.modBaseSize, address)) {
            found->processId = processId;
            found->module = entry.hModule;
            CopyBounded(found->path, entry.szExePath, MAX_PATH);
            found->imageSize = entry.modBaseSize;
            found->base = base;
            hit = true;
        }
        entry.dwSize = sizeof(entry);
    }
    CloseHandle(snapshot);
    return hit;
}

}  // namespace

bool FindModuleOfAddress(DWORD processId, ULONG_PTR address, ModuleRecord* found)
{
    // Once the process-status route is chosen, its failure is final, for example when OpenProcess
    // is refused: tool-help is not tried.
    if (IsNtFamily() && BindProcessStatus())
        return FindWithProcessStatus(processId, address, found);
    if (BindToolHelp())
        return FindWithToolHelp(processId, address, found);
    return false;
}

void NormalizeModulePath(const wchar_t* path, const wchar_t* windowsFolder, wchar_t* out, int size)
{
    if (!out || size < 1)
        return;
    if (!path) {
        out[0] = L'\0';
        return;
    }
    if (!windowsFolder)
        windowsFolder = L"";
    // A second character of ':' means a drive path such as C:\x.dll, which is kept as is.
    if (path[0] && path[1] == L':') {
        CopyBounded(out, path, size);
        return;
    }
    const wchar_t* colon = path[0] ? wcschr(path + 1, L':') : nullptr;
    if (colon) {
        CopyBounded(out, colon - 1, size);
        return;
    }
    // The match may be anywhere in the path, and 11 is the length of the matched text. With folder
    // C:\Windows, \SystemRoot\System32\x.dll becomes C:\Windows\System32\x.dll; anything before
    // the match is dropped.
    const int systemRoot = FindPartNoCase(path, L"\\systemroot");
    if (systemRoot >= 0) {
        CopyBounded(out, windowsFolder, size);
        const int used = static_cast<int>(wcslen(out));
        CopyBounded(out + used, path + systemRoot + 11, size - used);
        return;
    }
    if (path[0] == L'\\' && windowsFolder[0] && windowsFolder[1]) {
        // A limit of 3 keeps just the two drive characters and the terminator, so \x\y.dll becomes
        // C:\x\y.dll.
        CopyBounded(out, windowsFolder, size < 3 ? size : 3);
        const int used = static_cast<int>(wcslen(out));
        CopyBounded(out + used, path, size - used);
        return;
    }
    CopyBounded(out, path, size);
}
