/*
 * Produces the shield as an icon and as a menu bitmap. LoadShieldIcon tries the shell's stock icon
 * first, then user32's shared one. CreateMenuBitmapOfIcon reads an icon's colour and mask bitmaps
 * into a new 32-bit section and passes the pixels through PremultiplyIconPixels. Icons with or
 * without their own alpha therefore come out premultiplied.
 */
#include "ui/shield_icon.h"

#include <shellapi.h>

#include "util/gdi.h"
#include "util/handles.h"
#include "util/system_library.h"

namespace {

// A menu's shield is a small icon; its mask is read on the stack.
constexpr int kMostIconPixels = 64;

using StockIconInfoFunction = HRESULT(WINAPI*)(SHSTOCKICONID, UINT, SHSTOCKICONINFO*);

HICON LoadStockShield(int size)
{
    // Resolved once; on a system without the function it stays null, and every later call returns
    // null at once.
    static StockIconInfoFunction stockIconInfo = nullptr;
    static bool bound = false;
    if (!bound) {
        bound = true;
        stockIconInfo = BindFunction<StockIconInfoFunction>(LoadSystemLibrary(L"shell32.dll"), "SHGetStockIconInfo");
    }
    if (!stockIconInfo)
        return nullptr;
    SHSTOCKICONINFO info = {};
    info.cbSize = sizeof(info);
    // A size up to the small-icon metric asks for the small stock icon, and anything larger asks
    // for the large one, so the icon returned may differ from size.
    const UINT flags = SHGSI_ICON | (size <= GetSystemMetrics(SM_CXSMICON) ? SHGSI_SMALLICON : SHGSI_LARGEICON);
    if (FAILED(stockIconInfo(SIID_SHIELD, flags, &info)))
        return nullptr;
    return info.hIcon;
}

// The bitmap's pixels as 32-bit top-down rows of width x height.
bool ReadPixels(HBITMAP bitmap, int width, int height, uint32_t* pixels)
{
    BITMAPINFO info = RgbBitmapInfo(width, height, 32);
    HDC screen = GetDC(nullptr);
    const int lines = GetDIBits(screen, bitmap, 0, height, pixels, &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // Fewer scan lines than height means the buffer was only partly filled.
    return lines == height;
}

}  // namespace

HICON LoadShieldIcon(int size)
{
    if (HICON stock = LoadStockShield(size))
        return stock;
    HICON shared = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(32518) /* IDI_SHIELD */, IMAGE_ICON,
                                                 size, size, LR_SHARED));
    // Shared icons belong to the system, so a copy is returned for the caller to destroy.
    return shared ? CopyIcon(shared) : nullptr;
}

void PremultiplyIconPixels(uint32_t* pixels, const uint32_t* mask, int count)
{
    bool anyAlpha = false;
    // One pixel with nonzero alpha is enough to trust the colour bitmap's own alpha for every
    // pixel.
    for (int i = 0; i < count && !anyAlpha; ++i)
        anyAlpha = (pixels[i] >> 24) != 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        uint32_t alpha = p >> 24;
        if (!anyAlpha)
            alpha = mask && (mask[i] & 0x00FFFFFF) != 0 ? 0 : 255;
        // Each channel is scaled by alpha/255, so 0x80FF0000 (alpha 128, red 255) becomes
        // 0x80800000.
        const uint32_t b = (p & 0xFF) * alpha / 255;
        const uint32_t g = ((p >> 8) & 0xFF) * alpha / 255;
        const uint32_t r = ((p >> 16) & 0xFF) * alpha / 255;
        pixels[i] = (alpha << 24) | (r << 16) | (g << 8) | b;
    }
}

HBITMAP CreateMenuBitmapOfIcon(HICON icon)
{
    ICONINFO parts = {};
    if (!icon || !GetIconInfo(icon, &parts))
        return nullptr;
    BitmapHandle color(parts.hbmColor);
    BitmapHandle mask(parts.hbmMask);
    BITMAP size = {};
    if (!color || GetObjectW(color.Get(), sizeof(size), &size) != sizeof(size))
        return nullptr;
    const int width = size.bmWidth;
    const int height = size.bmHeight;
    // The limit keeps the mask within the stack buffer below.
    if (width <= 0 || height <= 0 || width > kMostIconPixels || height > kMostIconPixels)
        return nullptr;

    BITMAPINFO info = RgbBitmapInfo(width, height, 32);
    void* bits = nullptr;
    BitmapHandle section(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!section || !bits)
        return nullptr;
    uint32_t* pixels = static_cast<uint32_t*>(bits);
    if (!ReadPixels(color.Get(), width, height, pixels))
        return nullptr;
    // The mask of a colour icon is as tall as its colour bitmap.
    uint32_t maskPixels[kMostIconPixels * kMostIconPixels];
    // Without a readable mask, icons that lack alpha come out fully opaque.
    const bool haveMask = mask && ReadPixels(mask.Get(), width, height, maskPixels);
    PremultiplyIconPixels(pixels, haveMask ? maskPixels : nullptr, width * height);
    // Flushes pending GDI work into the section's memory before the bitmap is handed on.
    GdiFlush();
    return static_cast<HBITMAP>(section.Detach());
}
