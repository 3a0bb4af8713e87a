// Renders dialogs of the program's resources into BMP files, for looking at
// the templates as the framework shows them:
//   dialog_snapshot OUTDIR [--lang FILE] [NUMBER...]
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include "resources/resource.h"
#include "settings/language_file.h"
#include "tests/support/dialogs.h"
#include "tests/support/snapshot.h"
#include "ui/common_controls.h"
#include "ui/dialog_base.h"

namespace {

const int kDialogs[] = {IDD_PROPERTIES, IDD_EXCEPTION, IDD_MAX_SIZE, IDD_ABOUT, IDD_QUICK_FILTER,
                        IDD_DATA_SOURCE, IDD_BACKUP_CLEAR, IDD_ENABLE_DELETES, IDD_COLUMN_SETTINGS};

// Lets the display catch up with what the windows painted.
void Settle()
{
    for (int i = 0; i < 10; ++i) {
        PumpMessages();
        Sleep(50);
    }
}

bool CaptureWindow(HWND window, const wchar_t* path)
{
    SetWindowPos(window, HWND_TOPMOST, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Settle();
    return SaveWindowBitmap(window, path);
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// A child pane is shown inside a plain window of the pane's size.
HWND CreateHost()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SnapshotHost";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"Host", WS_POPUP | WS_BORDER, 20, 20, 800, 100, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

int Snapshot(int number, const wchar_t* folder)
{
    wchar_t path[MAX_PATH];
    _snwprintf(path, MAX_PATH - 1, L"%s\\%d.bmp", folder, number);
    path[MAX_PATH - 1] = L'\0';

    const bool child = number == IDD_QUICK_FILTER;
    HWND host = child ? CreateHost() : nullptr;
    StandardDialog dialog(number);
    if (!dialog.Create(host)) {
        fwprintf(stderr, L"dialog %d: cannot be created (error %lu)\n", number, GetLastError());
        if (host)
            DestroyWindow(host);
        return 0;
    }
    HWND shown = dialog.Handle();
    // The Enable box's message is filled in when shown: an example of it.
    if (number == IDD_ENABLE_DELETES) {
        wchar_t message[512];
        _snwprintf(message, 511, Text(IDS_ENABLE_DELETES_LOGS), L"2");
        message[511] = L'\0';
        SetDlgItemTextW(shown, IDC_ENABLE_MESSAGE, message);
    }
    if (child) {
        RECT r;
        GetWindowRect(dialog.Handle(), &r);
        RECT frame = {0, 0, r.right - r.left, r.bottom - r.top};
        AdjustWindowRectEx(&frame, WS_POPUP | WS_BORDER, FALSE, 0);
        SetWindowPos(host, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
        SetWindowPos(dialog.Handle(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(host, SW_SHOW);
        shown = host;
    }
    const bool saved = CaptureWindow(shown, path);
    DestroyWindow(dialog.Handle());
    if (host)
        DestroyWindow(host);
    if (!saved) {
        fwprintf(stderr, L"dialog %d: capture failed\n", number);
        return 0;
    }
    wprintf(L"%s\n", path);
    return 1;
}

// Under Wine without a window manager nobody draws the title bars; Wine
// draws them itself for programs whose windows are not "decorated". That
// option is read at start, so it is set for this program only and the
// program starts again.
bool RelaunchUndecorated(int* exitCode)
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll || !GetProcAddress(ntdll, "wine_get_version") || GetEnvironmentVariableW(L"SNAPSHOT_CHILD", nullptr, 0))
        return false;
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\dialog_snapshot.exe\\X11 Driver", 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    static const wchar_t kNo[] = L"N";
    RegSetValueExW(key, L"Decorated", 0, REG_SZ, reinterpret_cast<const BYTE*>(kNo), sizeof(kNo));
    RegCloseKey(key);
    SetEnvironmentVariableW(L"SNAPSHOT_CHILD", L"1");
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, GetCommandLineW(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    *exitCode = static_cast<int>(code);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    int childExit = 0;
    if (RelaunchUndecorated(&childExit))
        return childExit;
    if (argc < 2) {
        fwprintf(stderr, L"usage: dialog_snapshot OUTDIR [--lang FILE] [NUMBER...]\n");
        return 2;
    }
    if (!InitCommonControlClasses())
        return 1;
    const wchar_t* folder = argv[1];
    int first = 2;
    if (argc > 3 && wcscmp(argv[2], L"--lang") == 0) {
        LoadLanguageFileFrom(argv[3]);
        first = 4;
    }
    int failures = 0;
    if (first < argc) {
        for (int i = first; i < argc; ++i)
            failures += Snapshot(_wtoi(argv[i]), folder) ? 0 : 1;
    } else {
        for (int number : kDialogs)
            failures += Snapshot(number, folder) ? 0 : 1;
    }
    return failures ? 1 : 0;
}
