#include "app/window/main_window.h"

#include <commctrl.h>
#include <string.h>

#include "app/window/main_window_rules.h"
#include "app/window/menu_state.h"
#include "app/dialogs/scrambled_text.h"
#include "app/shell/shell_open.h"
#include "resources/resource.h"
#include "settings/config_store.h"
#include "settings/language_file.h"
#include "ui/dialog_controls.h"
#include "ui/window_translation.h"
#include "util/dpi.h"
#include "util/errors.h"
#include "util/gdi.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

// Pixel sizes at 96 DPI.
constexpr int kLinkFontHeight = 14;
constexpr int kLinkMargin = 5;
constexpr int kToolbarImageSize = 16;
constexpr int kToolbarPaddingX = 7;  // the toolbar's own padding at 96 DPI
constexpr int kToolbarPaddingY = 6;
constexpr int kToolbarSeparator = 8;
constexpr int kRowImageSize = 16;
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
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
    const int size = NearestImageSize(ScaleToDpi(kToolbarImageSize, dpi), sizes, 3);
    for (const ToolbarStrip& strip : kToolbarStrips)
        if (strip.size == size)
            return strip;
    return kToolbarStrips[0];
}

struct ToolbarButton {
    int command;  // 0: separator
    int image;
};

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
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource),
                                                     IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap)
        return nullptr;
    DIBSECTION section = {};
    if (GetObjectW(bitmap, sizeof(section), &section) == sizeof(section) && section.dsBm.bmBits &&
        section.dsBm.bmBitsPixel == 24) {
        GdiFlush();
        const int height = section.dsBmih.biHeight;
        RecolorToolbarPixels(static_cast<BYTE*>(section.dsBm.bmBits), section.dsBm.bmWidth, height < 0 ? -height : height,
                             section.dsBm.bmWidthBytes, height > 0, GetSysColor(COLOR_BTNFACE), disabled);
    }
    return bitmap;
}

// Icon resource number into image index of the list's small images.
void PutRowIcon(HIMAGELIST images, int index, int icon)
{
    int size = 0;
    if (!images || !ImageList_GetIconSize(images, &size, &size))
        return;
    HICON handle = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    if (!handle)
        return;
    ImageList_ReplaceIcon(images, index, handle);
    DestroyIcon(handle);
}

} // namespace

// ---- Construction ---------------------------------------------------------------

MainWindow::MainWindow(const MainWindowOptions& options) : noSaveLoad_(options.noSaveLoad), settingsBridge_(*this)
{
    CopyBounded(className_, kProductName, 256);
    classIcon_ = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAIN));
    reportFilePath_[0] = L'\0';
    Unscramble(linkCaption_, 256, LinkCaptionBytes());
}

MainWindow::~MainWindow()
{
    // A window still alive here (the session ended) must not reach this object again.
    if (Handle())
        DestroyWindow(Handle());
    if (disabledImages_)
        ImageList_Destroy(disabledImages_);
}

bool MainWindow::CreateMainWindow()
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowBase::ClassProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = classIcon_;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = className_;
    WNDCLASSW existing = {};
    if (!GetClassInfoW(instance, className_, &existing) && !RegisterClassW(&windowClass))
        return false;
    // The window's own DPI is known once it exists; the screen's is the likely one.
    const int dpi = SystemDpi();
    HWND window = CreateWindowExW(0, className_, className_, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  ScaleToDpi(kWindowWidth, dpi), ScaleToDpi(kWindowHeight, dpi), nullptr, nullptr,
                                  instance, static_cast<WindowBase*>(this));
    return window != nullptr;
}

int MainWindow::FirstShowCommand()
{
    return Placement().showCmd == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOW;
}

// ---- Start-up -------------------------------------------------------------------

void MainWindow::OnCreate()
{
    dpi_ = WindowDpi(Handle());
    linkFont_.Attach(CreateBoldFont(L"Arial", ScaleToDpi(kLinkFontHeight, dpi_), false));
    mainMenu_ = LoadTranslatedMenu(IDR_MENU_MAIN);
    SetMenu(Handle(), mainMenu_);
    CreateStatusBar();
    CreateToolbar();
    CreateListView();

    contextMenu_.Attach(LoadTranslatedMenu(IDR_MENU_CONTEXT));
    LoadSaveSettings(false);
    CreateQuickFilterPane();
    settingsLoaded_ = true;
    channelList_.SetFocus();

    ComputeReportFilePath();
    channelList_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP, true);
    ApplyListStyles();
    AddExStyle(statusBar_, WS_EX_COMPOSITED);
    findMessage_ = RegisterWindowMessageW(FINDMSGSTRINGW);
    UpdateMenuState(nullptr);

    ApplyStatusBarDpi();
    SendMessageW(statusBar_, SB_SETTEXTW, 1 | SBT_OWNERDRAW, 0);

    smallIcon_ = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAIN), IMAGE_ICON, 16, 16, LR_SHARED));
    trayMenuHolder_.Attach(LoadTranslatedMenu(IDR_MENU_TRAY));
    trayMenu_ = trayMenuHolder_ ? GetSubMenu(trayMenuHolder_.Get(), 0) : nullptr;
    UpdateTrayIcon();

    ApplyListFont();
    PostMessageW(Handle(), MsgLoadChannels, 0, 0);
    ApplyListFont();
    layoutReady_ = true;
}

void MainWindow::CreateStatusBar()
{
    statusBar_ = CreateStatusWindowW(WS_CHILD | WS_VISIBLE, L"", Handle(), IDC_STATUS_BAR);
    int whole = -1;
    SendMessageW(statusBar_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&whole));
}

void MainWindow::CreateToolbar()
{
    const ToolbarStrip strip = ToolbarStripFor(dpi_);
    TBBUTTON buttons[kToolbarButtonCount] = {};
    for (int i = 0; i < kToolbarButtonCount; ++i) {
        const bool separator = kToolbarButtons[i].command == 0;
        // A separator's image number is its width.
        buttons[i].iBitmap = separator ? ScaleToDpi(kToolbarSeparator, dpi_) : kToolbarButtons[i].image;
        buttons[i].idCommand = kToolbarButtons[i].command;
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = separator ? TBSTYLE_SEP : TBSTYLE_BUTTON;
    }
    toolbarBitmap_.Attach(LoadToolbarStrip(strip.bitmap, false));
    toolbar_ = CreateToolbarEx(Handle(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBSTYLE_TOOLTIPS | TBSTYLE_FLAT,
                               IDC_TOOLBAR, IDB_TOOLBAR_IMAGE_COUNT, nullptr,
                               reinterpret_cast<UINT_PTR>(toolbarBitmap_.Get()), buttons, kToolbarButtonCount,
                               strip.size, strip.size, strip.size, strip.size, sizeof(TBBUTTON));
    if (!toolbar_)
        return;
    // Buttons 1.5 times as large at 144 DPI whichever strip is nearest.
    const int buttonWidth = ScaleToDpi(kToolbarImageSize + kToolbarPaddingX, dpi_);
    const int buttonHeight = ScaleToDpi(kToolbarImageSize + kToolbarPaddingY, dpi_);
    SendMessageW(toolbar_, TB_SETPADDING, 0, MAKELPARAM(buttonWidth - strip.size, buttonHeight - strip.size));
    SendMessageW(toolbar_, TB_SETBUTTONSIZE, 0, MAKELPARAM(buttonWidth, buttonHeight));
    SendMessageW(toolbar_, TB_AUTOSIZE, 0, 0);

    disabledImages_ = ImageList_Create(strip.size, strip.size, ILC_COLOR24, IDB_TOOLBAR_IMAGE_COUNT, 0);
    HBITMAP disabled = LoadToolbarStrip(strip.bitmap, true);
    if (disabledImages_ && disabled)
        ImageList_Add(disabledImages_, disabled, nullptr);
    if (disabled)
        DeleteObject(disabled);
    SendMessageW(toolbar_, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(disabledImages_));
}

void MainWindow::CreateListView()
{
    HWND list = CreateWindowExW(0, L"SysListView32", L"",
                                WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS |
                                    LVS_ALIGNLEFT,
                                0, 0, 400, 200, Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_CHANNEL_LIST)),
                                GetModuleHandleW(nullptr), nullptr);
    channels_.Init();
    channelList_.Attach(list, 1);
    channels_.SetDpi(dpi_);
    channelList_.InsertColumns();
    CreateListImages();
}

void MainWindow::CreateListImages()
{
    channelList_.CreateImageLists(ScaleToDpi(kRowImageSize, dpi_));
    PutRowIcon(channelList_.SmallImageList(), 0, IDI_CHANNEL_ENABLED);
    PutRowIcon(channelList_.SmallImageList(), 1, IDI_CHANNEL_DISABLED);
}

// ---- Display scaling ------------------------------------------------------------

void MainWindow::ApplyStatusBarDpi()
{
    if (!statusBar_)
        return;
    // The system's fonts suit the system DPI; another DPI needs a font of its own.
    LOGFONTW font = {};
    HFONT previous = statusFont_.Detach();
    if (dpi_ != SystemDpi() && SystemFontForDpi(SystemFontKind::Status, dpi_, &font))
        statusFont_.Attach(CreateFontIndirectW(&font));
    SendMessageW(statusBar_, WM_SETFONT, reinterpret_cast<WPARAM>(statusFont_.Get()), TRUE);
    if (previous)
        DeleteObject(previous);
    int edges[2] = {ScaleToDpi(kStatusPartEdges[0], dpi_), ScaleToDpi(kStatusPartEdges[1], dpi_)};
    SendMessageW(statusBar_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    // The bar takes the height of its font at the next size message.
    SendMessageW(statusBar_, WM_SIZE, 0, 0);
}

void MainWindow::RecreateToolbar()
{
    if (toolbar_)
        DestroyWindow(toolbar_);
    toolbar_ = nullptr;
    if (disabledImages_)
        ImageList_Destroy(disabledImages_);
    disabledImages_ = nullptr;
    CreateToolbar();
}

void MainWindow::RecreateQuickFilterPane()
{
    if (!pane_.Handle())
        return;
    pane_.ExchangeData(false);
    settings_.quickFilter = pane_.params;
    const bool hadFocus = IsChild(pane_.Handle(), GetFocus()) != FALSE;
    DestroyWindow(pane_.Handle());
    CreateQuickFilterPane();
    if (hadFocus && pane_.Handle())
        ::SetFocus(GetDlgItem(pane_.Handle(), IDC_QF_TEXT));
}

void MainWindow::OnDpiChanged(int dpi, const RECT* suggested)
{
    if (dpi <= 0)
        return;
    channelList_.RescaleColumns(dpi);
    dpi_ = dpi;
    linkFont_.Attach(CreateBoldFont(L"Arial", ScaleToDpi(kLinkFontHeight, dpi_), false));
    ApplyStatusBarDpi();
    RecreateToolbar();
    CreateListImages();
    ApplyListFont();
    RecreateQuickFilterPane();
    UpdateMenuState(nullptr);
    if (suggested)
        SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    LayoutChildren();
    InvalidateRect(Handle(), nullptr, TRUE);
}

void MainWindow::CreateQuickFilterPane()
{
    pane_.params = settings_.quickFilter;
    if (!pane_.CreatePane(Handle()))
        return;
    ShowWindow(pane_.Handle(), settings_.useQuickFilter ? SW_SHOW : SW_HIDE);
}

void MainWindow::ComputeReportFilePath()
{
    wchar_t folder[kPathChars];
    if (!ProgramFolder(folder, kPathChars)) {
        // No folder of its own: the temporary folder is the only choice.
        folder[0] = L'\0';
    }
    ReportFilePathFor(folder, reportFilePath_);
}

// ---- Settings -------------------------------------------------------------------

void MainWindow::LoadSaveSettings(bool save)
{
    if (noSaveLoad_)
        return;
    ::LoadSaveSettings(settings_, save ? ConfigStore::Save : ConfigStore::Load, &settingsBridge_);
}

int MainWindow::SettingsBridge::MainPlacement(WINDOWPLACEMENT* placement)
{
    HWND window = owner_.Handle();
    if (!window)
        return 0;
    placement->length = sizeof(WINDOWPLACEMENT);
    return GetWindowPlacement(window, placement) ? 1 : 0;
}

void MainWindow::SettingsBridge::SetMainPlacement(const WINDOWPLACEMENT& placement)
{
    owner_.Placement() = placement;
    HWND window = owner_.Handle();
    if (!window || !IsMainPlacementUsable(placement, VirtualScreenRect()))
        return;
    const RECT& r = placement.rcNormalPosition;
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOOWNERZORDER);
}

void MainWindow::SettingsBridge::LoadSaveColumns(ConfigStore& store)
{
    owner_.channels_.LoadSaveColumns(store);
}

// ---- Window procedure -----------------------------------------------------------

LRESULT MainWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_ACTIVE)
            PostMessageW(Handle(), MsgFocusList, 0, 0);
        break;
    case WM_SETTEXT:
        if (!IsAcceptedTitle(reinterpret_cast<const wchar_t*>(lParam)))
            return 0;
        break;
    case WM_CLOSE:
        if (settings_.trayIcon) {
            ShowWindow(Handle(), SW_HIDE);
            return 0;
        }
        break;
    case WM_SETCURSOR:
        if (statusBar_ && reinterpret_cast<HWND>(wParam) == statusBar_) {
            SetCursor(LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDCUR_HAND)));
            return TRUE;
        }
        // Working in the background, yet open to the user.
        if (scan_.Running() && LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
            return TRUE;
        }
        break;
    case WM_DRAWITEM:
        OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        break;
    case WM_DPICHANGED:
        OnDpiChanged(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(wParam) == ListView())
            ShowContextMenu();
        break;
    case MsgSelectionChanged:
        selectionUpdatePending_ = false;
        UpdateStatusBar();
        UpdateMenuState(nullptr);
        break;
    case MsgLoadChannels:
        SetTitleAndLoad();
        UpdateMenuState(nullptr);
        break;
    case MsgRefresh:
        Reload();
        break;
    case MsgScanProgress:
        InterlockedExchange(&progressPosted_, 0);
        UpdateStatusBar();
        break;
    case MsgScanDone:
        OnScanDone(static_cast<unsigned>(wParam));
        break;
    case MsgTrayNotify:
        OnTrayNotify(lParam);
        break;
    case MsgFocusList:
        channelList_.SetFocus();
        break;
    case MsgQuickFilterChanged:
        settings_.quickFilter = pane_.params;
        ApplyFilterAndRefresh();
        break;
    default:
        break;
    }
    if (findMessage_ != 0 && message == findMessage_)
        OnFindMessage(reinterpret_cast<FINDREPLACEW*>(lParam));
    return DefaultDispatch(message, wParam, lParam);
}

void MainWindow::OnDrawItem(const DRAWITEMSTRUCT* item)
{
    if (!item || !statusBar_ || item->hwndItem != statusBar_)
        return;
    HDC dc = item->hDC;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 255));
    HGDIOBJ previous = SelectObject(dc, linkFont_.Get());
    RECT rect = item->rcItem;
    DRAWTEXTPARAMS margins = {sizeof(DRAWTEXTPARAMS), 0, ScaleToDpi(kLinkMargin, dpi_), 0, 0};
    // DT_VCENTER takes effect on a single line only.
    DrawTextExW(dc, linkCaption_, -1, &rect, DT_VCENTER | DT_SINGLELINE, &margins);
    SelectObject(dc, previous);
}

void MainWindow::OnFindMessage(FINDREPLACEW* findInfo)
{
    if (!findInfo)
        return;
    if (findInfo->Flags & FR_FINDNEXT) {
        FindNext(findInfo);
    } else if (findInfo->Flags & FR_DIALOGTERM) {
        findDialog_ = nullptr;
        channelList_.SetFocus();
    }
}

void MainWindow::OnNotify(WPARAM wParam, LPARAM lParam)
{
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return;
    if (statusBar_ && header->hwndFrom == statusBar_) {
        if (header->code == NM_CLICK && reinterpret_cast<NMMOUSE*>(header)->dwItemSpec == 1)
            OpenLink();
        return;
    }
    if (header->code == TTN_GETDISPINFOW && toolbar_ &&
        header->hwndFrom == reinterpret_cast<HWND>(SendMessageW(toolbar_, TB_GETTOOLTIPS, 0, 0))) {
        NMTTDISPINFOW* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        info->szText[0] = L'\0';
        GetMenuStringW(mainMenu_, static_cast<UINT>(header->idFrom), info->szText, kTooltipChars, MF_BYCOMMAND);
        info->lpszText = info->szText;
        return;
    }
    if (header->hwndFrom == ListView() && ListView())
        OnListNotify(header);
}

void MainWindow::OnListNotify(NMHDR* header)
{
    switch (header->code) {
    case NM_CUSTOMDRAW:
        SetResult(channelList_.HandleCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(header)));
        break;
    case NM_DBLCLK:
        ShowProperties();
        break;
    case LVN_COLUMNCLICK: {
        const NMLISTVIEW* view = reinterpret_cast<const NMLISTVIEW*>(header);
        channels_.SortBy(view->iSubItem, false, GetKeyState(VK_SHIFT) < 0);
        break;
    }
    case LVN_ITEMCHANGED: {
        const NMLISTVIEW* view = reinterpret_cast<const NMLISTVIEW*>(header);
        if (((view->uOldState ^ view->uNewState) & LVIS_SELECTED) && !selectionUpdatePending_) {
            selectionUpdatePending_ = true;
            PostMessageW(Handle(), MsgSelectionChanged, 0, 0);
        }
        break;
    }
    default:
        break;
    }
}

void MainWindow::OpenLink()
{
    wchar_t address[256];
    Unscramble(address, 256, LinkAddressBytes());
    OpenWithShell(Handle(), address);
}

void MainWindow::OnSize()
{
    LayoutChildren();
}

// ---- Shutdown -------------------------------------------------------------------

void MainWindow::OnDestroy()
{
    // WM_QUERYENDSESSION and the later WM_DESTROY both come here; one save is enough.
    if (shutDown_)
        return;
    shutDown_ = true;
    // The scan reads through the session closed below.
    scan_.Cancel();
    scan_.Wait();
    if (pane_.Handle()) {
        pane_.ExchangeData(false);
        settings_.quickFilter = pane_.params;
    }
    CloseSession();
    if (reportFilePath_[0])
        DeleteFileW(reportFilePath_);
    if (settingsLoaded_)
        LoadSaveSettings(true);
    PostQuitMessage(0);
}

// ---- Layout, status bar, styles, font -------------------------------------------

void MainWindow::LayoutChildren()
{
    if (!layoutReady_ || !Handle())
        return;
    RECT client;
    GetClientRect(Handle(), &client);
    RECT toolbarRect = {}, statusRect = {};
    GetWindowRect(toolbar_, &toolbarRect);
    GetWindowRect(statusBar_, &statusRect);
    int groupBottom = 0;
    HWND pane = pane_.Handle();
    if (pane) {
        RECT group = {};
        GetWindowRect(GetDlgItem(pane, IDC_QF_GROUP), &group);
        MapWindowPoints(nullptr, pane, reinterpret_cast<POINT*>(&group), 2);
        groupBottom = group.bottom;
    }
    const int paneHeight = QuickFilterPaneHeight(settings_.useQuickFilter != 0, pane != nullptr, groupBottom, dpi_);
    const ChildLayout layout = ComputeChildLayout(client.right, client.bottom, toolbarRect.bottom - toolbarRect.top,
                                                  statusRect.bottom - statusRect.top, paneHeight);

    HDWP defer = BeginDeferWindowPos(4);
    const auto place = [&defer](HWND child, const RECT& r, UINT flags) {
        if (defer && child)
            defer = DeferWindowPos(defer, child, nullptr, r.left, r.top, r.right, r.bottom, flags | SWP_NOZORDER);
    };
    place(toolbar_, layout.toolbar, 0);
    place(statusBar_, RECT{0, 0, layout.statusBar.cx, layout.statusBar.cy}, SWP_NOMOVE);
    place(ListView(), layout.list, 0);
    place(pane, layout.pane, 0);
    if (defer)
        EndDeferWindowPos(defer);
}

void MainWindow::UpdateStatusBar()
{
    wchar_t text[kStatusBarChars];
    if (scan_.Running())
        FormatScanProgress(Text(IDS_SCAN_PROGRESS), scan_.Control().Read(), scan_.Control().Found(), text);
    else
        FormatStatusText(Text(IDS_STATUS_ITEMS), Text(IDS_STATUS_SELECTED), channelList_.RowCount(),
                         channelList_.SelectedCount(), text);
    if (Handle() && statusBar_)
        SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text));
}

void MainWindow::UpdateMenuState(HMENU popup)
{
    const MenuState state =
        ComputeMenuState(channelList_.SelectedCount(), channelList_.RowCount(), settings_, scan_.Running());
    ApplyMenuState(state, mainMenu_, popup, toolbar_);
}

void MainWindow::ApplyListStyles()
{
    channelList_.SetExtendedStyle(LVS_EX_GRIDLINES, settings_.showGridLines != 0);
    channelList_.SetExtendedStyle(LVS_EX_INFOTIP, settings_.showInfoTip != 0);
    channelList_.SetExtendedStyle(LVS_EX_DOUBLEBUFFER, true);
}

void MainWindow::ApplyListFont()
{
    HWND list = ListView();
    if (!list)
        return;
    const LOGFONTW& stored = settings_.mainFont;
    LOGFONTW font = {};
    if (stored.lfFaceName[0] == L'\0') {
        // The list's own font suits the system DPI only.
        if (dpi_ == SystemDpi() || !SystemFontForDpi(SystemFontKind::IconTitle, dpi_, &font)) {
            SendMessageW(list, WM_SETFONT, 0, TRUE);
            listFont_.Close();
            return;
        }
    } else {
        font.lfCharSet = DEFAULT_CHARSET;
        CopyBounded(font.lfFaceName, stored.lfFaceName, LF_FACESIZE);
        // The stored height is for 96 DPI.
        font.lfHeight = ScaleToDpi(stored.lfHeight, dpi_);
        font.lfWeight = stored.lfWeight;
    }
    HFONT created = CreateFontIndirectW(&font);
    if (!created)
        return;
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(created), TRUE);
    // The list no longer uses the old font once the new one is set.
    listFont_.Attach(created);
}

void MainWindow::ShowContextMenu()
{
    POINT at = {};
    GetCursorPos(&at);
    HMENU popup = contextMenu_ ? GetSubMenu(contextMenu_.Get(), 0) : nullptr;
    if (!popup)
        return;
    UpdateMenuState(popup);
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x, at.y, 0, Handle(), nullptr);
}

// ---- Loading and filtering ------------------------------------------------------

void MainWindow::Reload()
{
    // A cancelled new data source still needs its first full list.
    StartScan(fullLoad_);
}

void MainWindow::StartScan(bool fullLoad)
{
    if (scan_.Running())
        return;
    fullLoad_ = fullLoad;
    InterlockedExchange(&progressPosted_, 0);
    progressPostedAt_ = GetTickCount() - kScanProgressInterval;
    if (!scan_.Start(session_)) {
        // No thread to be had: read here, as the command line does.
        ChannelScanResult result;
        result.error = ReadChannels(session_, result);
        ApplyScan(result);
        return;
    }
    UpdateStatusBar();
    UpdateMenuState(nullptr);
}

void MainWindow::ScanNotify(void* window, bool done)
{
    MainWindow* self = static_cast<MainWindow*>(window);
    const WPARAM serial = self->scan_.Serial();
    if (done) {
        PostMessageW(self->Handle(), MsgScanDone, serial, 0);
        return;
    }
    // Every repaint of the count costs the reading a share of the machine
    // (and, under Wine, of its one server): a few a second are enough.
    const DWORD now = GetTickCount();
    if (now - self->progressPostedAt_ < kScanProgressInterval)
        return;
    if (InterlockedExchange(&self->progressPosted_, 1) == 0) {
        self->progressPostedAt_ = now;
        PostMessageW(self->Handle(), MsgScanProgress, serial, 0);
    }
}

void MainWindow::CancelScan()
{
    scan_.Cancel();
}

void MainWindow::OnScanDone(unsigned serial)
{
    // A scan waited for elsewhere, whose notice came late.
    if (!scan_.Running() || serial != scan_.Serial())
        return;
    scan_.Wait();
    if (!scan_.Cancelled()) {
        ApplyScan(scan_.Result());
        return;
    }
    // The list stays as it was; a cancelled full load is owed at the next.
    UpdateStatusBar();
    UpdateMenuState(nullptr);
    ShowBoxesAfterScan();
}

void MainWindow::ShowBoxesAfterScan()
{
    const DWORD code = errorAfterScan_;
    errorAfterScan_ = 0;
    if (code != 0)
        ShowErrorBox(Handle(), code);
    if (failuresAfterScan_.Length() == 0)
        return;
    StringBuffer text;
    text.Assign(failuresAfterScan_.Value());
    failuresAfterScan_.Assign(L"");
    MessageBoxW(Handle(), text.Value(), L"Error", MB_OK | MB_ICONWARNING);
}

void MainWindow::ApplyScan(ChannelScanResult& result)
{
    channelList_.SetRedraw(false);
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (fullLoad_) {
        channels_.ClearItems();
        channelList_.DeleteAllRows();
    }
    channels_.MergeScan(result);
    channelList_.Refresh(fullLoad_);
    if (resortAfterScan_)
        channels_.Resort();
    SetCursor(previous);
    channelList_.SetRedraw(true);
    if (fullLoad_)
        channelList_.SetFocus();
    fullLoad_ = false;
    resortAfterScan_ = false;
    UpdateStatusBar();
    UpdateMenuState(nullptr);
    ReportScanError();
    ShowBoxesAfterScan();
}

void MainWindow::ReportScanError()
{
    // A list that ends at an unreadable path must not pass for the whole one.
    if (channels_.ScanError() != 0)
        ShowErrorBox(Handle(), channels_.ScanError());
}

void MainWindow::ApplyFilterAndRefresh()
{
    channels_.ApplyQuickFilter();
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    channelList_.SetRedraw(false);
    channelList_.Refresh(false);
    UpdateStatusBar();
    channelList_.SetRedraw(true);
    SetCursor(previous);
}
