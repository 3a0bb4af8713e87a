#include "app/shell/elevated_start.h"

namespace {

ShellExecuteExFunction g_shellExecuteEx = nullptr;

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

}  // namespace

const wchar_t* ArgumentsOfCommandLine(const wchar_t* commandLine)
{
    const wchar_t* p = commandLine;
    // The program's name ends at its closing quote, unquoted at a blank;
    // a quote inside it only toggles.
    bool quoted = false;
    while (*p && (quoted || !IsBlank(*p))) {
        if (*p == L'"')
            quoted = !quoted;
        ++p;
    }
    while (IsBlank(*p))
        ++p;
    return p;
}

void FillElevatedStart(HWND owner, const wchar_t* program, const wchar_t* arguments, SHELLEXECUTEINFOW* info)
{
    ZeroMemory(info, sizeof(*info));
    info->cbSize = sizeof(*info);
    // Without the flag the shell would start the program and return at
    // once even when the user refuses the prompt; with it the refusal is
    // ERROR_CANCELLED. No process handle is needed: started is enough.
    info->fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info->hwnd = owner;
    info->lpVerb = L"runas";
    info->lpFile = program;
    info->lpParameters = arguments;
    info->nShow = SW_SHOWNORMAL;
}

DWORD StartElevatedCopy(HWND owner)
{
    wchar_t program[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return length == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER;
    SHELLEXECUTEINFOW info;
    FillElevatedStart(owner, program, ArgumentsOfCommandLine(GetCommandLineW()), &info);
    const ShellExecuteExFunction execute = g_shellExecuteEx ? g_shellExecuteEx : &ShellExecuteExW;
    if (execute(&info))
        return 0;
    const DWORD code = GetLastError();
    return code != 0 ? code : ERROR_GEN_FAILURE;
}

void SetShellExecuteExForTesting(ShellExecuteExFunction function)
{
    g_shellExecuteEx = function;
}
