/*
 * Scales pixel values between DPI settings and finds the DPI and system fonts for windows. Api
 * looks up three newer user32 functions once and they are used when present. Otherwise the code
 * falls back to screen device caps and plain SystemParametersInfoW, and rescales the result
 * itself. All scaling goes through MulDivRounded, which works in 64 bits and rounds halves away
 * from zero.
 */
#include "util/dpi.h"

#include "util/system_library.h"

namespace {

// value * num / den rounded half away from zero, in 64 bits.
int MulDivRounded(int value, int num, int den)
{
    // Doubling keeps the rounding in integers: 5 scaled by 144 / 96 gives (1440 + 96) / 192 = 8
    // for the exact 7.5, and -5 gives -8.
    const long long product = 2LL * value * num;
    const long long twice = 2LL * den;
    const long long magnitude = ((product < 0 ? -product : product) + den) / twice;
    return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);

struct DpiApi {
    GetDpiForWindowFn forWindow = nullptr;
    GetDpiForSystemFn forSystem = nullptr;
    SystemParametersInfoForDpiFn parametersForDpi = nullptr;
};

// Bound once; user32 is loaded by every window program.
const DpiApi& Api()
{
    static DpiApi api;
    // bound is set before the lookups, so a missing export is not searched for again; its entry
    // stays null and callers test it.
    static bool bound = false;
    if (!bound) {
        bound = true;
        HMODULE user = GetModuleHandleW(L"user32.dll");
        if (user) {
            api.forWindow = BindFunction<GetDpiForWindowFn>(user, "GetDpiForWindow");
            api.forSystem = BindFunction<GetDpiForSystemFn>(user, "GetDpiForSystem");
            api.parametersForDpi = BindFunction<SystemParametersInfoForDpiFn>(user, "SystemParametersInfoForDpi");
        }
    }
    return api;
}

}  // namespace

int ScaleToDpi(int value, int dpi)
{
    // A non-positive dpi returns the value unscaled.
    return dpi > 0 ? MulDivRounded(value, dpi, kBaseDpi) : value;
}

int RescaleForDpi(int value, int fromDpi, int toDpi)
{
    if (fromDpi <= 0 || toDpi <= 0 || fromDpi == toDpi)
        return value;
    const int scaled = MulDivRounded(value, toDpi, fromDpi);
    // A non-zero value never shrinks to 0: 1 from 96 to 40 DPI computes (80 + 96) / 192 = 0 and is
    // returned as 1.
    if (scaled == 0 && value != 0)
        return value < 0 ? -1 : 1;
    return scaled;
}

int ScaleFromDpi(int value, int dpi)
{
    return RescaleForDpi(value, dpi, kBaseDpi);
}

int ColumnPixelsFromStored(int stored, int dpi)
{
    // Negative stored widths pass through unchanged; others are stored at kBaseDpi and converted
    // to this DPI.
    if (stored < 0)
        return stored;
    if (stored >= kMaxStoredColumnWidth)
        return kUnusedColumnWidth;
    return RescaleForDpi(stored, kBaseDpi, dpi);
}

int NearestImageSize(int wanted, const int* sizes, int count)
{
    int best = wanted;
    int bestDistance = -1;
    for (int i = 0; i < count; ++i) {
        const int distance = sizes[i] > wanted ? sizes[i] - wanted : wanted - sizes[i];
        // Ties go to the larger size: wanted 20 among 16 and 24 gives 24. With no sizes, wanted
        // comes back.
        if (bestDistance < 0 || distance < bestDistance || (distance == bestDistance && sizes[i] > best)) {
            best = sizes[i];
            bestDistance = distance;
        }
    }
    return best;
}

int SystemDpi()
{
    if (Api().forSystem) {
        const int dpi = static_cast<int>(Api().forSystem());
        if (dpi > 0)
            return dpi;
    }
    int dpi = 0;
    HDC screen = GetDC(nullptr);
    if (screen) {
        // Without GetDpiForSystem this uses the screen's vertical logical DPI, and kBaseDpi if
        // even that fails.
        dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : kBaseDpi;
}

int WindowDpi(HWND window)
{
    if (window && Api().forWindow) {
        const int dpi = static_cast<int>(Api().forWindow(window));
        if (dpi > 0)
            return dpi;
    }
    return SystemDpi();
}

bool SystemFontForDpi(SystemFontKind kind, int dpi, LOGFONTW* font)
{
    const bool atDpi = Api().parametersForDpi != nullptr;
    bool found = false;
    if (kind == SystemFontKind::IconTitle) {
        found = atDpi ? Api().parametersForDpi(SPI_GETICONTITLELOGFONT, sizeof(LOGFONTW), font, 0,
                                               static_cast<UINT>(dpi)) != FALSE
                      : SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(LOGFONTW), font, 0) != FALSE;
    } else {
        // The other kind is the status font from the non-client metrics.
        NONCLIENTMETRICSW metrics = {};
        metrics.cbSize = sizeof(metrics);
        found = atDpi ? Api().parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0,
                                               static_cast<UINT>(dpi)) != FALSE
                      : SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) != FALSE;
        if (found)
            *font = metrics.lfStatusFont;
    }
    // The older call reports sizes at system DPI, so the height is rescaled from there to the
    // requested dpi with its sign kept.
    if (found && !atDpi)
        font->lfHeight = RescaleForDpi(font->lfHeight, SystemDpi(), dpi);
    return found;
}
