/*
 * Builds the main window's toolbar from kToolbarButtons and picks the image strip nearest the DPI.
 * It also makes a greyed copy of the strip for the disabled image list. For buttons whose commands
 * ShieldedCommand names, it adds copies of their images with a shield drawn on top, appended after
 * the strip's own images. ShowShield swaps those buttons between their plain and shielded images,
 * and ShowsShield reads which one a button has. Recreate destroys the toolbar and builds it again
 * for a new DPI, keeping the shield state. FillTooltip takes each button's tooltip text from its
 * menu item.
 */
#include "app/window/main_toolbar.h"

#include "app/window/main_window_rules.h"
#include "app/window/menu_state.h"
#include "resources/resource.h"
#include "ui/shield_icon.h"
#include "util/dpi.h"
#include "util/gdi.h"

namespace {

// Pixel sizes at 96 DPI.
constexpr int kToolbarImageSize = 16;
constexpr int kToolbarPaddingX = 7;  // the toolbar's own padding at 96 DPI
constexpr int kToolbarPaddingY = 6;
constexpr int kToolbarSeparator = 8;
// This is the length of NMTTDISPINFOW's szText buffer, into which FillTooltip writes.
constexpr int kTooltipChars = 80;

// The toolbar strips there are, by image size.
struct ToolbarStrip {
    int size;
    int bitmap;
};
const ToolbarStrip kToolbarStrips[] = {
    {16, IDB_TOOLBAR},
    {24, IDB_TOOLBAR_24},
    {32, IDB_TOOLBAR_32},
};

// The strip nearest to the 96-DPI image size scaled to dpi.
ToolbarStrip ToolbarStripFor(int dpi)
{
    int sizes[3];
    for (int i = 0; i < 3; ++i)
        sizes[i] = kToolbarStrips[i].size;
    // The 16-pixel size is scaled to dpi and matched against the strips' sizes; for example, at
    // 144 DPI it is 24, which picks IDB_TOOLBAR_24.
    const int size = NearestImageSize(ScaleToDpi(kToolbarImageSize, dpi), sizes, 3);
    for (const ToolbarStrip& strip : kToolbarStrips)
        if (strip.size == size)
            return strip;
    // If no strip has the returned size, the 16-pixel strip is used.
    return kToolbarStrips[0];
}

struct ToolbarButton {
    int command;  // 0: separator
    int image;
};

// image is the index of the button's picture in the strip; a separator's image is unused, since
// Create replaces it with a width.
const ToolbarButton kToolbarButtons[kToolbarButtonCount] = {
    {0, 0},
    {IDM_DISABLE_CHANNELS, TOOLBAR_IMAGE_DISABLE},
    {IDM_ENABLE_CHANNELS, TOOLBAR_IMAGE_ENABLE},
    {0, 0},
    {IDM_SAVE_SELECTED, TOOLBAR_IMAGE_SAVE},
    {IDM_REFRESH, TOOLBAR_IMAGE_REFRESH},
    {IDM_COPY_SELECTED, TOOLBAR_IMAGE_COPY},
    {IDM_PROPERTIES, TOOLBAR_IMAGE_PROPERTIES},
    {IDM_FIND, TOOLBAR_IMAGE_FIND},
    {IDM_EXIT, TOOLBAR_IMAGE_EXIT},
};

// A toolbar bitmap as a 24-bit section, background turned into the button
// face and, for the disabled set, every other pixel into grey.
HBITMAP LoadToolbarStrip(int resource, bool disabled)
{
    // Loading as a DIB section leaves the pixels in memory that can be written directly.
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource),
                                                     IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap)
        return nullptr;
    DIBSECTION section = {};
    // Only 24-bit sections with pixel memory are recoloured; any other bitmap is returned as
    // loaded.
    if (GetObjectW(bitmap, sizeof(section), &section) == sizeof(section) && section.dsBm.bmBits &&
        section.dsBm.bmBitsPixel == 24) {
        // Pending GDI drawing must finish before the DIB's pixels are written directly.
        GdiFlush();
        const int height = section.dsBmih.biHeight;
        // A positive height marks a bitmap stored bottom-up, and its absolute value is the row
        // count.
        RecolorToolbarPixels(static_cast<BYTE*>(section.dsBm.bmBits), section.dsBm.bmWidth, height < 0 ? -height : height,
                             section.dsBm.bmWidthBytes, height > 0, GetSysColor(COLOR_BTNFACE), disabled);
    }
    return bitmap;
}

// The buttons whose command needs an elevated program, in toolbar order.
int ShieldedButtons(int* indexes)
{
    // indexes must hold kToolbarButtonCount entries; separators never count as shielded.
    int count = 0;
    for (int i = 0; i < kToolbarButtonCount; ++i)
        if (kToolbarButtons[i].command != 0 && ShieldedCommand(kToolbarButtons[i].command))
            indexes[count++] = i;
    return count;
}

// The images of buttons (count of them) copied from strip side by side into
// a new 24-bit bitmap, with shield drawn over each one's lower right corner
// unless it is null.
HBITMAP ComposeImages(HBITMAP strip, int size, const int* buttons, int count, HICON shield, int shieldSize)
{
    BITMAPINFO info = RgbBitmapInfo(size * count, size, 24, true);
    void* bits = nullptr;
    // Until it is detached, the handle deletes the new bitmap on every failure path.
    BitmapHandle composed(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!composed)
        return nullptr;
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    // The screen DC is needed only to make the compatible DCs, so it is released at once.
    ReleaseDC(nullptr, screen);
    if (from && to) {
        HGDIOBJ oldFrom = SelectObject(from, strip);
        HGDIOBJ oldTo = SelectObject(to, composed.Get());
        for (int i = 0; i < count; ++i) {
            const int x = i * size;
            // Image n of the strip starts at x = n * size, and each copy goes to the next free
            // square of the new bitmap.
            BitBlt(to, x, 0, size, size, from, kToolbarButtons[buttons[i]].image * size, 0, SRCCOPY);
            if (shield)
                DrawIconEx(to, x + size - shieldSize, size - shieldSize, shield, shieldSize, shieldSize, 0, nullptr,
                           DI_NORMAL);
        }
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
    }
    if (from)
        DeleteDC(from);
    if (to)
        DeleteDC(to);
    // Ownership passes to the caller only when both DCs worked; otherwise the handle deletes the
    // bitmap here.
    return from && to ? static_cast<HBITMAP>(composed.Detach()) : nullptr;
}

} // namespace

MainToolbar::~MainToolbar()
{
    // The toolbar goes with its parent window, but leaves the image list it was given.
    if (disabledImages_)
        ImageList_Destroy(disabledImages_);
}

void MainToolbar::Create(HWND parent, int dpi)
{
    parent_ = parent;
    const ToolbarStrip strip = ToolbarStripFor(dpi);
    TBBUTTON buttons[kToolbarButtonCount] = {};
    for (int i = 0; i < kToolbarButtonCount; ++i) {
        const bool separator = kToolbarButtons[i].command == 0;
        // A separator's image number is its width.
        buttons[i].iBitmap = separator ? ScaleToDpi(kToolbarSeparator, dpi) : kToolbarButtons[i].image;
        buttons[i].idCommand = kToolbarButtons[i].command;
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = separator ? TBSTYLE_SEP : TBSTYLE_BUTTON;
    }
    // bitmap_ keeps the strip alive, since the toolbar draws from this handle.
    bitmap_.Attach(LoadToolbarStrip(strip.bitmap, false));
    // With a null instance, CreateToolbarEx takes the ID argument as the bitmap handle itself.
    toolbar_ = CreateToolbarEx(parent, WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBSTYLE_TOOLTIPS | TBSTYLE_FLAT,
                               IDC_TOOLBAR, IDB_TOOLBAR_IMAGE_COUNT, nullptr,
                               reinterpret_cast<UINT_PTR>(bitmap_.Get()), buttons, kToolbarButtonCount,
                               strip.size, strip.size, strip.size, strip.size, sizeof(TBBUTTON));
    if (!toolbar_)
        return;
    // Buttons 1.5 times as large at 144 DPI whichever strip is nearest.
    const int buttonWidth = ScaleToDpi(kToolbarImageSize + kToolbarPaddingX, dpi);
    const int buttonHeight = ScaleToDpi(kToolbarImageSize + kToolbarPaddingY, dpi);
    // The padding is the button size minus the image; for example, at 96 DPI the 16-pixel strip
    // gives 23 - 16 = 7 across and 22 - 16 = 6 down.
    SendMessageW(toolbar_, TB_SETPADDING, 0, MAKELPARAM(buttonWidth - strip.size, buttonHeight - strip.size));
    SendMessageW(toolbar_, TB_SETBUTTONSIZE, 0, MAKELPARAM(buttonWidth, buttonHeight));
    SendMessageW(toolbar_, TB_AUTOSIZE, 0, 0);

    disabledImages_ = ImageList_Create(strip.size, strip.size, ILC_COLOR24, IDB_TOOLBAR_IMAGE_COUNT, 0);
    HBITMAP disabled = LoadToolbarStrip(strip.bitmap, true);
    if (disabledImages_ && disabled)
        ImageList_Add(disabledImages_, disabled, nullptr);
    // A null list is allowed here; the toolbar then greys the buttons itself.
    SendMessageW(toolbar_, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(disabledImages_));
    // The shielded images are appended after the strip's images, and the greyed copies after the
    // disabled list's, so both lists keep matching indexes.
    AddShieldedImages(bitmap_.Get(), disabled, strip.size, dpi);
    // ImageList_Add copies the pixels, so the greyed strip can be deleted once the images are
    // added.
    if (disabled)
        DeleteObject(disabled);
    const bool shown = shieldShown_;
    shieldShown_ = false;
    // shieldShown_ is reset first so ShowShield does not skip the call as unchanged. This puts the
    // state held before Recreate back onto the new buttons.
    ShowShield(shown);
}

void MainToolbar::AddShieldedImages(HBITMAP plain, HBITMAP disabled, int size, int dpi)
{
    // -1 marks that there are no shielded images, and ShowShield and ShowsShield then do nothing.
    shieldedFirst_ = -1;
    int buttons[kToolbarButtonCount];
    const int count = ShieldedButtons(buttons);
    // About five eighths of the button, as the shell marks its own.
    const int shieldSize = (size * 5 + 7) / 8;
    IconHandle shield(LoadShieldIcon(ScaleToDpi(10, dpi)));
    if (count == 0 || !shield || !plain)
        return;
    shieldedBitmap_.Attach(ComposeImages(plain, size, buttons, count, shield.Get(), shieldSize));
    if (!shieldedBitmap_)
        return;
    TBADDBITMAP added = {nullptr, reinterpret_cast<UINT_PTR>(shieldedBitmap_.Get())};
    // TB_ADDBITMAP returns the index of the first added image, or -1 on failure.
    const LRESULT first = SendMessageW(toolbar_, TB_ADDBITMAP, count, reinterpret_cast<LPARAM>(&added));
    if (first < 0)
        return;
    // A greyed button keeps its plain greyed image: the disabled list needs
    // one at the same index.
    if (disabledImages_ && disabled) {
        HBITMAP greyed = ComposeImages(disabled, size, buttons, count, nullptr, 0);
        if (greyed) {
            ImageList_Add(disabledImages_, greyed, nullptr);
            DeleteObject(greyed);
        }
    }
    // This is set only once the toolbar holds the shielded images, even if the greyed copies could
    // not be added.
    shieldedFirst_ = static_cast<int>(first);
}

void MainToolbar::ShowShield(bool shown)
{
    // Nothing happens when the state is unchanged, so repeated calls send no messages.
    if (!toolbar_ || shieldedFirst_ < 0 || shown == shieldShown_)
        return;
    shieldShown_ = shown;
    int buttons[kToolbarButtonCount];
    const int count = ShieldedButtons(buttons);
    for (int i = 0; i < count; ++i) {
        const ToolbarButton& button = kToolbarButtons[buttons[i]];
        // Shielded image i belongs to the i-th shielded button, because ShieldedButtons gives the
        // same order as when the images were composed.
        SendMessageW(toolbar_, TB_CHANGEBITMAP, static_cast<WPARAM>(button.command),
                     MAKELPARAM(shown ? shieldedFirst_ + i : button.image, 0));
    }
}

bool MainToolbar::ShowsShield(int command) const
{
    if (!toolbar_ || shieldedFirst_ < 0)
        return false;
    const LRESULT image = SendMessageW(toolbar_, TB_GETBITMAP, static_cast<WPARAM>(command), 0);
    // Every image index from shieldedFirst_ upward is a shielded copy, since those were added
    // after the strip's images.
    return image >= shieldedFirst_;
}

void MainToolbar::Destroy()
{
    if (toolbar_)
        DestroyWindow(toolbar_);
    toolbar_ = nullptr;
    // The toolbar does not destroy the disabled image list with itself, so it is destroyed here
    // and the pointer cleared so the destructor does not destroy it again.
    if (disabledImages_)
        ImageList_Destroy(disabledImages_);
    disabledImages_ = nullptr;
}

void MainToolbar::Recreate(int dpi)
{
    Destroy();
    // parent_ is the window stored by the first Create, so Create must have run before Recreate.
    Create(parent_, dpi);
}

bool MainToolbar::FillTooltip(NMHDR* header, HMENU menu) const
{
    // Only the toolbar's own tooltip control is answered; requests from other tooltips are left to
    // their senders.
    if (header->code != TTN_GETDISPINFOW || !toolbar_ ||
        header->hwndFrom != reinterpret_cast<HWND>(SendMessageW(toolbar_, TB_GETTOOLTIPS, 0, 0)))
        return false;
    NMTTDISPINFOW* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    info->szText[0] = L'\0';
    // idFrom is the button's command id, so the tooltip shows that menu item's text, cut to 80
    // characters. The text is left empty when the menu has no such item.
    GetMenuStringW(menu, static_cast<UINT>(header->idFrom), info->szText, kTooltipChars, MF_BYCOMMAND);
    info->lpszText = info->szText;
    return true;
}
