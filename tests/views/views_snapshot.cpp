// Renders the properties window and the Column Settings dialog of the real
// main window on the data the stand-in service is given, as BMP files:
//   views_snapshot.exe OUTPUT-FOLDER
#include <windows.h>
#include <commctrl.h>

#include <stdio.h>

#include <string>

#include "resources/resource.h"
#include "tests/support/dialogs.h"
#include "tests/support/snapshot.h"
#include "tests/support/window_harness.h"

namespace {

std::wstring g_folder;
DWORD g_mainThread;

struct Shot {
    const wchar_t* caption;
    const wchar_t* file;
    bool done;
};

BOOL CALLBACK FindCaption(HWND window, LPARAM context)
{
    Shot* shot = reinterpret_cast<Shot*>(context);
    if (!IsWindowVisible(window) || WindowText(window) != shot->caption)
        return TRUE;
    // The dialog may still be placing itself; move it until it stays put.
    RECT r = {};
    for (int i = 0; i < 50; ++i) {
        SetWindowPos(window, HWND_TOPMOST, 20, 20, 0, 0, SWP_NOSIZE);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Sleep(300);
        GetWindowRect(window, &r);
        if (r.left == 20 && r.top == 20)
            break;
    }
    Sleep(300);
    SaveWindowBitmap(window, g_folder + L"\\" + shot->file);
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    shot->done = true;
    return FALSE;
}

DWORD WINAPI Photographer(void* context)
{
    Shot* shot = static_cast<Shot*>(context);
    for (int i = 0; i < 500 && !shot->done; ++i) {
        EnumThreadWindows(g_mainThread, FindCaption, reinterpret_cast<LPARAM>(shot));
        if (!shot->done)
            Sleep(20);
    }
    return 0;
}

void Photograph(WindowHarness& harness, int command, const wchar_t* caption, const wchar_t* file)
{
    Shot shot = {caption, file, false};
    HANDLE thread = CreateThread(nullptr, 0, Photographer, &shot, 0, nullptr);
    harness.Command(command);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    harness.Pump();
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    g_folder = argv[1];
    g_mainThread = GetCurrentThreadId();
    WindowHarness harness(L"/nosaveload");
    harness.Settle();
    // A channel with a long publisher and path shows the form at its fullest.
    int row = 0;
    for (int r = 0; r < harness.Rows(); ++r) {
        if (harness.Cell(r, 0) == L"Microsoft-Windows-PowerShell/Operational") {
            row = r;
            break;
        }
    }
    harness.Select({row});
    SendMessageW(harness.List(), LVM_ENSUREVISIBLE, row, FALSE);
    harness.Settle();
    Photograph(harness, IDM_PROPERTIES, L"Properties", L"properties.bmp");
    Photograph(harness, IDM_CHOOSE_COLUMNS, L"Column Settings", L"column-settings.bmp");
    return 0;
}
