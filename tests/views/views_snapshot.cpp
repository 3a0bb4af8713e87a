// Renders the properties window and the Column Settings dialog of the real
// main window on the data the stand-in service is given, as BMP files:
//   views_snapshot.exe OUTPUT-FOLDER
#include <windows.h>
#include <commctrl.h>

#include <stdio.h>

#include <string>

#include "resources/resource.h"
#include "window_support.h"

namespace {

std::wstring g_folder;
DWORD g_mainThread;

bool SaveBitmap(const std::wstring& path, HDC source, int x, int y, int width, int height)
{
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!memory || !bitmap)
        return false;
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
    GdiFlush();
    SelectObject(memory, old);
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageBytes = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    header.bfSize = header.bfOffBits + imageBytes;
    info.bmiHeader.biSizeImage = imageBytes;
    bool written = false;
    if (FILE* file = _wfopen(path.c_str(), L"wb")) {
        written = fwrite(&header, sizeof(header), 1, file) == 1 &&
                  fwrite(&info.bmiHeader, sizeof(BITMAPINFOHEADER), 1, file) == 1 &&
                  fwrite(bits, imageBytes, 1, file) == 1;
        fclose(file);
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    return written;
}

struct Shot {
    const wchar_t* caption;
    const wchar_t* file;
    bool done;
};

BOOL CALLBACK FindCaption(HWND window, LPARAM context)
{
    Shot* shot = reinterpret_cast<Shot*>(context);
    wchar_t caption[128] = {};
    GetWindowTextW(window, caption, 128);
    if (!IsWindowVisible(window) || wcscmp(caption, shot->caption) != 0)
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
    HDC screen = GetDC(nullptr);
    SaveBitmap(g_folder + L"\\" + shot->file, screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ReleaseDC(nullptr, screen);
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
