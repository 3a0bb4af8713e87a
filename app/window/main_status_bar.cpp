/*
 * Runs the main window's two-part status bar: part 0 shows text set by SetText, and part 1 is an
 * owner-drawn link. Create makes the bar with a single part. ApplyDpi then sets the font, the two
 * part edges and owner drawing of part 1. After that, WM_DRAWITEM for the bar goes to DrawLink.
 * NM_CLICK notices go to IsLinkClick or IsCountsClick, which tell the parts apart by dwItemSpec.
 * OpenLink passes the link address to the shell.
 */
#include "app/window/main_status_bar.h"

#include "app/dialogs/scrambled_text.h"
#include "app/shell/shell_open.h"
#include "resources/resource.h"
#include "util/dpi.h"
#include "util/gdi.h"

namespace {

// Pixel sizes at 96 DPI.
constexpr int kLinkFontHeight = 14;
constexpr int kLinkMargin = 5;

} // namespace

MainStatusBar::MainStatusBar()
{
    // The caption is filled once, at construction, by Unscramble into the 256-character buffer
    // that LinkCaption and DrawLink read.
    Unscramble(linkCaption_, 256, LinkCaptionBytes());
}

void MainStatusBar::Create(HWND parent)
{
    bar_ = CreateStatusWindowW(WS_CHILD | WS_VISIBLE, L"", parent, IDC_STATUS_BAR);
    int whole = -1;
    // A right edge of -1 stretches the single part to the bar's right end.
    SendMessageW(bar_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&whole));
}

void MainStatusBar::ApplyDpi(int dpi)
{
    // dpi_ is kept for DrawLink, which scales the link's left margin by it.
    dpi_ = dpi;
    linkFont_.Attach(CreateBoldFont(L"Arial", ScaleToDpi(kLinkFontHeight, dpi_), false));
    if (!bar_)
        return;
    // The system's fonts suit the system DPI; another DPI needs a font of its own.
    LOGFONTW font = {};
    // The old font is detached first and deleted only after the bar has been given its
    // replacement, so the bar never draws with a deleted font.
    HFONT previous = font_.Detach();
    // At the system DPI font_ stays empty and the bar is sent a null font, which returns it to its
    // default font.
    if (dpi_ != SystemDpi() && SystemFontForDpi(SystemFontKind::Status, dpi_, &font))
        font_.Attach(CreateFontIndirectW(&font));
    SendMessageW(bar_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
    if (previous)
        DeleteObject(previous);
    // For example, at 144 DPI the edges 300 and 1024 become 450 and 1536.
    int edges[2] = {ScaleToDpi(kStatusPartEdges[0], dpi_), ScaleToDpi(kStatusPartEdges[1], dpi_)};
    SendMessageW(bar_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    // Part 1 becomes owner-drawn with no data of its own, so the link is painted by DrawLink.
    SendMessageW(bar_, SB_SETTEXTW, 1 | SBT_OWNERDRAW, 0);
    // The bar takes the height of its font at the next size message.
    SendMessageW(bar_, WM_SIZE, 0, 0);
}

void MainStatusBar::SetText(const wchar_t* text)
{
    if (bar_)
        SendMessageW(bar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text));
}

bool MainStatusBar::DrawLink(const DRAWITEMSTRUCT* item)
{
    // The parent's WM_DRAWITEM also comes from other owner-drawn controls; those are left to their
    // own handlers.
    if (!item || !bar_ || item->hwndItem != bar_)
        return false;
    HDC dc = item->hDC;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 255));
    // The previous font is restored at the end, so the bar's DC does not keep the link font
    // selected.
    HGDIOBJ previous = SelectObject(dc, linkFont_.Get());
    RECT rect = item->rcItem;
    // The fields are the size, the tab length and then the left margin, which is the only nonzero
    // value.
    DRAWTEXTPARAMS margins = {sizeof(DRAWTEXTPARAMS), 0, ScaleToDpi(kLinkMargin, dpi_), 0, 0};
    // DT_VCENTER takes effect on a single line only.
    DrawTextExW(dc, linkCaption_, -1, &rect, DT_VCENTER | DT_SINGLELINE, &margins);
    SelectObject(dc, previous);
    return true;
}

bool MainStatusBar::IsLinkClick(const NMHDR* header) const
{
    // dwItemSpec is the index of the part that was clicked; 1 is the link part.
    return IsFrom(header) && header->code == NM_CLICK && reinterpret_cast<const NMMOUSE*>(header)->dwItemSpec == 1;
}

bool MainStatusBar::IsCountsClick(const NMHDR* header) const
{
    return IsFrom(header) && header->code == NM_CLICK && reinterpret_cast<const NMMOUSE*>(header)->dwItemSpec == 0;
}

void MainStatusBar::OpenLink(HWND owner) const
{
    wchar_t address[256];
    // The address is rebuilt into a local buffer on each click, and only that buffer is handed to
    // the shell.
    Unscramble(address, 256, LinkAddressBytes());
    OpenWithShell(owner, address);
}
