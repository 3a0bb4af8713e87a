/*
 * Copies a rectangle of a device context into a 24-bit DIB section and writes it as a BMP file:
 * file header, info header, then the pixel rows. SaveWindowBitmap reads from the screen DC at the
 * window's screen position, so it captures whatever is shown there.
 */
#include "tests/support/snapshot.h"

#include <stdio.h>

bool SaveBitmap(const std::wstring& path, HDC source, int x, int y, int width, int height)
{
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A positive height makes the DIB bottom-up, which is the row order BMP files store.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = memory ? CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!bitmap) {
        if (memory)
            DeleteDC(memory);
        return false;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
    // GDI may batch drawing; the flush makes the copied bits complete before they are read.
    GdiFlush();
    SelectObject(memory, old);

    // Rows are padded to a multiple of 4 bytes: width 10 needs 30 bytes, padded to 32.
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

bool SaveWindowBitmap(HWND window, const std::wstring& path)
{
    RECT r = {};
    GetWindowRect(window, &r);
    HDC screen = GetDC(nullptr);
    const bool saved = SaveBitmap(path, screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ReleaseDC(nullptr, screen);
    return saved;
}
