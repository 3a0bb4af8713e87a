#include "companion/companion_launch.h"

#include <stdio.h>

#include "console/console_link.h"
#include "util/errors.h"
#include "util/handles.h"

namespace {

// The event the console control handler sets; valid while the handler is
// installed.
HANDLE g_stopEvent = nullptr;

// Closing the console, logging off and shutting down end this process all
// the same; the program hears of them itself.
void SetStopEvent()
{
    SetEvent(g_stopEvent);
}

// Installs the handler for the life of the object.
class ConsoleStop {
public:
    explicit ConsoleStop(HANDLE event)
    {
        g_stopEvent = event;
        HandleConsoleStop(SetStopEvent);
    }
    ~ConsoleStop()
    {
        StopHandlingConsoleStop();
        g_stopEvent = nullptr;
    }
    ConsoleStop(const ConsoleStop&) = delete;
    ConsoleStop& operator=(const ConsoleStop&) = delete;
};

// The list of handles the program inherits, and no other.
class InheritedHandles {
public:
    InheritedHandles()
    {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        buffer_ = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(HeapAlloc(GetProcessHeap(), 0, size));
        if (buffer_ && !InitializeProcThreadAttributeList(buffer_, 1, 0, &size)) {
            HeapFree(GetProcessHeap(), 0, buffer_);
            buffer_ = nullptr;
        }
    }
    ~InheritedHandles()
    {
        if (!buffer_)
            return;
        DeleteProcThreadAttributeList(buffer_);
        HeapFree(GetProcessHeap(), 0, buffer_);
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    // The handles must stay open until the process is created.
    bool Add(HANDLE handle)
    {
        if (count_ == kMost)
            return false;
        handles_[count_++] = handle;
        return true;
    }
    // False, with the last error set, when the list cannot be had.
    bool Apply(STARTUPINFOEXW* info)
    {
        if (!buffer_ || !UpdateProcThreadAttribute(buffer_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_,
                                                   count_ * sizeof(HANDLE), nullptr, nullptr))
            return false;
        info->lpAttributeList = buffer_;
        return true;
    }

private:
    static constexpr int kMost = 4;  // three standard handles and the event
    LPPROC_THREAD_ATTRIBUTE_LIST buffer_ = nullptr;
    HANDLE handles_[kMost] = {};
    int count_ = 0;
};

// An inheritable copy of handle with the given rights (0: the same rights),
// so that the original keeps its own inheritance.
FileHandle InheritableCopy(HANDLE handle, DWORD access)
{
    HANDLE copy = nullptr;
    const DWORD options = access ? 0 : DUPLICATE_SAME_ACCESS;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, access, TRUE, options))
        return FileHandle();
    return FileHandle(copy);
}

bool IsHandle(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// "PROGRAM: Error N: text" on standard error; kCompanionFailed.
DWORD Failed(const wchar_t* program, DWORD code)
{
    wchar_t error[kErrorTextChars];
    FormatErrorText(code, error, kErrorTextChars);
    StringBuffer line;
    line.Assign(program);
    line.Append(L": ");
    line.Append(error);
    WriteErrorText(line.Value());
    return kCompanionFailed;
}

// "PROGRAM" TAIL, the command line the program gets.
bool BuildCommandLine(const wchar_t* program, const wchar_t* tail, StringBuffer* out)
{
    return out->Assign(L"\"") && out->Append(program) && out->Append(L"\" ") && out->Append(tail);
}

DWORD OpenWindow(const wchar_t* program)
{
    StringBuffer commandLine;
    if (!BuildCommandLine(program, L"", &commandLine))
        return Failed(program, ERROR_NOT_ENOUGH_MEMORY);
    STARTUPINFOW info = {};
    info.cb = sizeof(info);
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(program, const_cast<wchar_t*>(commandLine.Value()), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &info, &started))
        return Failed(program, GetLastError());
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return 0;
}

}  // namespace

const wchar_t* CommandTail(const wchar_t* commandLine)
{
    const wchar_t* at = commandLine;
    if (*at == L'"') {
        ++at;
        while (*at && *at != L'"')
            ++at;
        if (*at)
            ++at;
    } else {
        while (*at && *at != L' ' && *at != L'\t')
            ++at;
    }
    while (*at == L' ' || *at == L'\t')
        ++at;
    return at;
}

bool PathBesideThisProgram(const wchar_t* name, StringBuffer* out)
{
    for (DWORD size = MAX_PATH;; size *= 2) {
        if (size > 32768 * 2 || !out->Reserve(static_cast<int>(size))) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return false;
        }
        wchar_t* buffer = const_cast<wchar_t*>(out->Value());
        const DWORD length = GetModuleFileNameW(nullptr, buffer, size);
        if (length == 0)
            return false;
        if (length >= size)
            continue;  // cut: try a larger buffer
        const wchar_t* slash = wcsrchr(buffer, L'\\');
        const int folder = slash ? static_cast<int>(slash - buffer) + 1 : 0;
        if (!out->Assign(buffer, folder) || !out->Append(name)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        return true;
    }
}

DWORD RunCompanion(const wchar_t* commandLine)
{
    StringBuffer path;
    if (!PathBesideThisProgram(kCompanionTarget, &path))
        return Failed(kCompanionTarget, GetLastError());
    const wchar_t* program = path.Value();
    const wchar_t* tail = CommandTail(commandLine);
    if (!*tail)
        return OpenWindow(program);

    // The program may only wait on the event; the companion sets it.
    FileHandle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stop)
        return Failed(program, GetLastError());
    FileHandle handedStop = InheritableCopy(stop.Get(), SYNCHRONIZE);
    if (!handedStop)
        return Failed(program, GetLastError());
    ConsoleStop console(stop.Get());

    InheritedHandles inherited;
    inherited.Add(handedStop.Get());
    const DWORD kinds[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE own[3];
    HANDLE handed[3];
    FileHandle copies[3];
    for (int i = 0; i < 3; ++i) {
        own[i] = GetStdHandle(kinds[i]);
        handed[i] = IsHandle(own[i]) ? own[i] : nullptr;
        // The program takes the console's own once it attaches to it.
        if (!handed[i] || IsConsolePseudoHandle(own[i]))
            continue;
        // Output and error are often one handle; the list takes it once.
        int same = 0;
        while (same < i && own[same] != own[i])
            ++same;
        if (same < i) {
            handed[i] = handed[same];
            continue;
        }
        copies[i] = InheritableCopy(own[i], 0);
        handed[i] = copies[i].Get();
        if (handed[i])
            inherited.Add(handed[i]);
    }

    STARTUPINFOEXW info = {};
    info.StartupInfo.cb = sizeof(info);
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = handed[0];
    info.StartupInfo.hStdOutput = handed[1];
    info.StartupInfo.hStdError = handed[2];
    if (!inherited.Apply(&info))
        return Failed(program, GetLastError());

    wchar_t value[2 * sizeof(ULONG_PTR) + 1];
    _snwprintf(value, ARRAYSIZE(value), L"%llX",
               static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(handedStop.Get())));
    value[ARRAYSIZE(value) - 1] = L'\0';
    StringBuffer programLine;
    if (!BuildCommandLine(program, tail, &programLine) || !SetEnvironmentVariableW(kCompanionStopVariable, value))
        return Failed(program, ERROR_NOT_ENOUGH_MEMORY);
    PROCESS_INFORMATION started = {};
    const BOOL created = CreateProcessW(program, const_cast<wchar_t*>(programLine.Value()), nullptr, nullptr, TRUE,
                                        EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &info.StartupInfo, &started);
    const DWORD createError = GetLastError();
    SetEnvironmentVariableW(kCompanionStopVariable, nullptr);
    if (!created)
        return Failed(program, createError);
    CloseHandle(started.hThread);
    FileHandle process(started.hProcess);
    // The program has its copies now.
    handedStop.Close();
    for (FileHandle& copy : copies)
        copy.Close();

    DWORD code = kCompanionFailed;
    if (WaitForSingleObject(process.Get(), INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(process.Get(), &code))
        return Failed(program, GetLastError());
    return code;
}
