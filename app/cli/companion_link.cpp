#include "app/cli/companion_link.h"

#include <windows.h>
#include <winternl.h>
#include <wchar.h>

#include "app/cli/run_stop.h"
#include "util/system_library.h"

namespace {

// The value of the variable: hexadecimal digits only, not zero.
HANDLE ParseHandleValue(const wchar_t* text)
{
    ULONG_PTR value = 0;
    int digits = 0;
    for (; *text; ++text, ++digits) {
        const wchar_t ch = *text;
        int digit = -1;
        if (ch >= L'0' && ch <= L'9')
            digit = ch - L'0';
        else if (ch >= L'a' && ch <= L'f')
            digit = ch - L'a' + 10;
        else if (ch >= L'A' && ch <= L'F')
            digit = ch - L'A' + 10;
        if (digit < 0 || digits >= static_cast<int>(sizeof(ULONG_PTR) * 2))
            return nullptr;
        value = value * 16 + static_cast<ULONG_PTR>(digit);
    }
    return reinterpret_cast<HANDLE>(value);
}

// Whether handle is open and an event: a variable left over from elsewhere
// may name any handle of this process, or none.
bool IsEventHandle(HANDLE handle)
{
    DWORD flags = 0;
    if (!handle || !GetHandleInformation(handle, &flags))
        return false;
    using QueryObject = LONG(NTAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, void*, ULONG, ULONG*);
    const auto query = BindFunction<QueryObject>(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject");
    if (!query)
        return false;
    union {
        PUBLIC_OBJECT_TYPE_INFORMATION info;
        unsigned char bytes[512];
    } type;
    ULONG used = 0;
    if (query(handle, ObjectTypeInformation, &type, sizeof(type), &used) < 0)
        return false;
    const UNICODE_STRING& name = type.info.TypeName;
    return name.Buffer && name.Length == 5 * sizeof(wchar_t) && wcsncmp(name.Buffer, L"Event", 5) == 0;
}

void CALLBACK OnStopEvent(void*, BOOLEAN)
{
    RequestRunStop();
}

}  // namespace

bool TakeCompanionStop()
{
    wchar_t value[32];
    const DWORD length = GetEnvironmentVariableW(kCompanionStopVariable, value, 32);
    if (length == 0)
        return false;
    SetEnvironmentVariableW(kCompanionStopVariable, nullptr);
    if (length >= 32)
        return false;
    const HANDLE event = ParseHandleValue(value);
    if (!IsEventHandle(event))
        return false;
    SetHandleInformation(event, HANDLE_FLAG_INHERIT, 0);
    // The event and its wait stay for the life of the process: a stop may
    // come at any time until the end.
    HANDLE wait = nullptr;
    return RegisterWaitForSingleObject(&wait, event, OnStopEvent, nullptr, INFINITE, WT_EXECUTEONLYONCE) != 0;
}

void JoinCompanionConsole()
{
    const DWORD kinds[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE handed[3];
    for (int i = 0; i < 3; ++i)
        handed[i] = GetStdHandle(kinds[i]);
    // First: once attached, Ctrl+C reaches this process, and the default
    // handler would end it.
    HandleConsoleStop(RequestRunStop);
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    // Attaching may set the standard handles to the console's; a file or a
    // pipe handed down stays.
    for (int i = 0; i < 3; ++i)
        if (!IsConsolePseudoHandle(handed[i]))
            SetStdHandle(kinds[i], handed[i]);
}
