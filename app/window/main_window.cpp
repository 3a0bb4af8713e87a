/*
 * Builds the main window and runs it: creation, start-up, DPI rescaling, the settings bridge,
 * message dispatch, layout, the status bar, menu state and shutdown. CreateMainWindow registers
 * the class and passes this to ClassProc. OnCreate then builds the children in a fixed order:
 * menu, status bar, toolbar, list, computers pane, then settings, baseline and quick-filter pane.
 * It posts MsgLoadChannels so the first scan starts only after creation has returned. WindowProc
 * gives FleetMessage the first chance at every message, handles its own, then passes the rest to
 * find_ and DefaultDispatch. OnDestroy, guarded by shutDown_, stops the background work before
 * closing the session and saving settings.
 */
#include "app/window/main_window.h"

#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include "app/window/main_window_rules.h"
#include "app/window/menu_state.h"
#include "resources/resource.h"
#include "settings/config_store.h"
#include "settings/language_file.h"
#include "ui/dialog_controls.h"
#include "ui/shield_icon.h"
#include "ui/window_translation.h"
#include "util/dpi.h"
#include "util/elevation.h"
#include "util/errors.h"
#include "util/gdi.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

// CreateListImages scales this with ScaleToDpi to the window's dpi_ each time the list images are
// made.
constexpr int kRowImageSize = 16;  // at 96 DPI
// Scaled in CreateMainWindow by the system DPI, because the window's own DPI is not known before
// it exists.
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

// Icon resource number into image index of the list's small images.
void PutRowIcon(HIMAGELIST images, int index, int icon)
{
    // ImageList_GetIconSize writes both width and height into size, so the height, written last,
    // wins; the images are taken to be square.
    int size = 0;
    if (!images || !ImageList_GetIconSize(images, &size, &size))
        return;
    // Loaded at the list's own size so the image is not stretched. ImageList_ReplaceIcon copies
    // the icon, which is why it can be destroyed right after.
    HICON handle = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    if (!handle)
        return;
    ImageList_ReplaceIcon(images, index, handle);
    DestroyIcon(handle);
}

} // namespace

// ---- Construction ---------------------------------------------------------------

MainWindow::MainWindow(const MainWindowOptions& options) : options_(options), settingsBridge_(*this)
{
    // The product name serves as both the window class name and the first window title in
    // CreateMainWindow.
    CopyBounded(className_, kProductName, 256);
    // LoadIconW gives a shared icon, so it is never destroyed here.
    classIcon_ = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAIN));
    // Stays empty until ComputeReportFilePath; OnDestroy deletes only a non-empty path.
    reportFilePath_[0] = L'\0';
}

MainWindow::~MainWindow()
{
    // A window still alive here (the session ended) must not reach this object again.
    if (Handle())
        DestroyWindow(Handle());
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
    // An existing class is reused rather than registered again, so a second call does not fail on
    // a duplicate registration.
    if (!GetClassInfoW(instance, className_, &existing) && !RegisterClassW(&windowClass))
        return false;
    // The window's own DPI is known once it exists; the screen's is the likely one.
    const int dpi = SystemDpi();
    // this goes in as lpParam, cast to WindowBase*, so that ClassProc receives the base pointer it
    // expects.
    HWND window = CreateWindowExW(0, className_, className_, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  ScaleToDpi(kWindowWidth, dpi), ScaleToDpi(kWindowHeight, dpi), nullptr, nullptr,
                                  instance, static_cast<WindowBase*>(this));
    return window != nullptr;
}

int MainWindow::FirstShowCommand()
{
    // Only the maximised state is carried over; a stored minimised or normal state opens as
    // SW_SHOW.
    return Placement().showCmd == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOW;
}

// ---- Start-up -------------------------------------------------------------------

void MainWindow::OnCreate()
{
    // The real DPI of the window, which can differ from the SystemDpi guess used for its first
    // size.
    dpi_ = WindowDpi(Handle());
    work_.SetWindow(Handle());
    // Loaded before PrepareRestartItem and UpdateMenuState, both of which change it. SetMenu ties
    // it to the window, which destroys it.
    mainMenu_ = LoadTranslatedMenu(IDR_MENU_MAIN);
    SetMenu(Handle(), mainMenu_);
    statusBar_.Create(Handle());
    toolbar_.Create(Handle(), dpi_);
    CreateListView();
    computers_.Create(Handle(), dpi_);

    contextMenu_.Attach(LoadTranslatedMenu(IDR_MENU_CONTEXT));
    PrepareRestartItem();
    // Runs after CreateListView, because loading reaches channels_.LoadSaveColumns and channels_
    // is initialised there. A stored placement also moves the window now that it exists.
    LoadSaveSettings(false);
    // The box of a file gone or broken comes once the window shows.
    baseline_.LoadSaved(channels_, settings_);
    ShowBaselineColumn();
    // Comes after the settings load, because the pane starts from settings_.quickFilter and
    // useQuickFilter.
    CreateQuickFilterPane();
    // OnDestroy saves only once this is set, so a window that failed earlier never writes settings
    // it did not read.
    settingsLoaded_ = true;
    channelList_.SetFocus();

    ComputeReportFilePath();
    channelList_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP, true);
    ApplyListStyles();
    AddExStyle(statusBar_.Handle(), WS_EX_COMPOSITED);
    find_.Register();
    UpdateMenuState(nullptr);

    statusBar_.ApplyDpi(dpi_);

    // LR_SHARED means the system owns the icon, so no DestroyIcon is needed. It is a fixed 16
    // pixels, not scaled.
    smallIcon_ = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAIN), IMAGE_ICON, 16, 16, LR_SHARED));
    trayMenuHolder_.Attach(LoadTranslatedMenu(IDR_MENU_TRAY));
    // Owned by trayMenuHolder_; it stays null when the tray menu resource did not load.
    trayMenu_ = trayMenuHolder_ ? GetSubMenu(trayMenuHolder_.Get(), 0) : nullptr;
    UpdateTrayIcon();

    ApplyListFont();
    // Posted so the scan starts after OnCreate and window creation have returned; WindowProc
    // answers it with SetTitleAndLoad.
    PostMessageW(Handle(), MsgLoadChannels, 0, 0);
    // Set last: until then LayoutChildren returns at once, so a WM_SIZE during creation does not
    // lay out half-made children.
    layoutReady_ = true;
}

void MainWindow::PrepareRestartItem()
{
    // Elevated already: nothing to restart for.
    if (ProcessIsElevated()) {
        // With MF_BYCOMMAND, DeleteMenu also searches the submenus for the item.
        DeleteMenu(mainMenu_, IDM_RESTART_ELEVATED, MF_BYCOMMAND);
        return;
    }
    // It leads to the UAC prompt, wherever the list comes from.
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_BITMAP;
    info.hbmpItem = ShieldMenuBitmap();
    SetMenuItemInfoW(mainMenu_, IDM_RESTART_ELEVATED, FALSE, &info);
}

void MainWindow::CreateListView()
{
    // LVS_OWNERDATA makes the list virtual: the control stores no rows, and the cells come through
    // notifications that channelList_.HandleNotify answers. The 400 by 200 size holds only until
    // LayoutChildren.
    HWND list = CreateWindowExW(0, L"SysListView32", L"",
                                WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS |
                                    LVS_ALIGNLEFT | LVS_OWNERDATA,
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
    // The image lists are rebuilt at the scaled size. Slot 0 holds the enabled icon and slot 1 the
    // disabled one; PutRowIcon leaves a slot as it is when an icon fails to load.
    channelList_.CreateImageLists(ScaleToDpi(kRowImageSize, dpi_));
    PutRowIcon(channelList_.SmallImageList(), 0, IDI_CHANNEL_ENABLED);
    PutRowIcon(channelList_.SmallImageList(), 1, IDI_CHANNEL_DISABLED);
}

// ---- Display scaling ------------------------------------------------------------

void MainWindow::RecreateQuickFilterPane()
{
    if (!pane_.Handle())
        return;
    // Whatever ExchangeData(false) leaves in params goes to settings_, which CreateQuickFilterPane
    // starts from, so the new pane keeps the user's filter.
    pane_.ExchangeData(false);
    settings_.quickFilter = pane_.params;
    // Destroying the pane drops the keyboard focus, so whether it was inside the pane is noted
    // first and given back to the text box.
    const bool hadFocus = IsChild(pane_.Handle(), GetFocus()) != FALSE;
    DestroyWindow(pane_.Handle());
    CreateQuickFilterPane();
    if (hadFocus && pane_.Handle())
        ::SetFocus(GetDlgItem(pane_.Handle(), IDC_QF_TEXT));
}

void MainWindow::OnDpiChanged(int dpi, const RECT* suggested)
{
    // A zero DPI would scale every size to nothing, so the message is ignored.
    if (dpi <= 0)
        return;
    channelList_.RescaleColumns(dpi);
    dpi_ = dpi;
    statusBar_.ApplyDpi(dpi_);
    // Recreate leaves the buttons disabled for the caller; UpdateMenuState below enables them
    // again.
    toolbar_.Recreate(dpi_);
    CreateListImages();
    ApplyListFont();
    RecreateQuickFilterPane();
    UpdateMenuState(nullptr);
    // The suggested rectangle is applied only after every DPI-dependent child is rebuilt;
    // LayoutChildren then runs again regardless.
    if (suggested)
        SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    LayoutChildren();
    InvalidateRect(Handle(), nullptr, TRUE);
}

void MainWindow::CreateQuickFilterPane()
{
    pane_.params = settings_.quickFilter;
    // On failure pane_.Handle() stays null; layout, rescaling and shutdown all check for that.
    if (!pane_.CreatePane(Handle()))
        return;
    // The pane exists even while the quick filter is off; it is only hidden.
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
    // This one flag stops both reading and writing the settings file.
    if (options_.noSaveLoad)
        return;
    ::LoadSaveSettings(settings_, save ? ConfigStore::Save : ConfigStore::Load, &settingsBridge_);
}

int MainWindow::SettingsBridge::MainPlacement(WINDOWPLACEMENT* placement)
{
    HWND window = owner_.Handle();
    if (!window)
        return 0;
    // GetWindowPlacement requires length to be set first. The result is 1 on success and 0 when
    // there is no window or the call fails.
    placement->length = sizeof(WINDOWPLACEMENT);
    return GetWindowPlacement(window, placement) ? 1 : 0;
}

void MainWindow::SettingsBridge::SetMainPlacement(const WINDOWPLACEMENT& placement)
{
    // The placement is stored even when it is not applied, so FirstShowCommand still reads its
    // showCmd.
    owner_.Placement() = placement;
    HWND window = owner_.Handle();
    // A placement that IsMainPlacementUsable rejects against the virtual screen is kept but not
    // applied, and the window stays where CreateMainWindow put it.
    if (!window || !IsMainPlacementUsable(placement, VirtualScreenRect()))
        return;
    const RECT& r = placement.rcNormalPosition;
    // Only the normal rectangle is applied here; a maximised state takes effect through
    // FirstShowCommand.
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
    LRESULT fleetResult = 0;
    // A message FleetMessage handles skips everything below, find_.OnMessage and DefaultDispatch
    // included.
    if (FleetMessage(message, wParam, lParam, &fleetResult))
        return fleetResult;
    switch (message) {
    case WM_ACTIVATE:
        // Posted, so the list takes the focus after this message's default handling has finished.
        if (LOWORD(wParam) == WA_ACTIVE)
            PostMessageW(Handle(), MsgFocusList, 0, 0);
        break;
    case WM_SETTEXT:
        // Returning without DefaultDispatch leaves the title unchanged.
        if (!IsAcceptedTitle(reinterpret_cast<const wchar_t*>(lParam)))
            return 0;
        break;
    case WM_CLOSE:
        // Returning 0 skips the default handling, which would destroy the window.
        if (OnClose())
            return 0;
        break;
    case WM_SETCURSOR:
        if (OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam)))
            return TRUE;
        break;
    case WM_DRAWITEM:
        statusBar_.DrawLink(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        break;
    case WM_DPICHANGED:
        // HIWORD of wParam holds the new DPI. Returning 0 keeps the default from handling the
        // message again.
        OnDpiChanged(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(wParam) == ListView())
            ShowContextMenu();
        break;
    case MsgSelectionChanged:
        // Cleared first, so the next selection change posts a new message.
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
    case MsgWorkProgress:
        work_.ProgressShown();
        UpdateStatusBar();
        break;
    case MsgScanDone:
        OnScanDone(static_cast<unsigned>(wParam));
        break;
    case MsgChangeDone:
        OnChangeDone(static_cast<unsigned>(wParam));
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
    // Sees every message that did not return early above.
    find_.OnMessage(message, lParam, channelList_);
    return DefaultDispatch(message, wParam, lParam);
}

void MainWindow::OnNotify(WPARAM, LPARAM lParam)
{
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return;
    // The checks run in a fixed order: status bar, toolbar tooltips, list, computers pane. The
    // first match ends the method.
    if (statusBar_.IsFrom(header)) {
        if (statusBar_.IsLinkClick(header))
            statusBar_.OpenLink(Handle());
        else if (statusBar_.IsCountsClick(header))
            baseline_.ShowMissingRequired(Handle(), channels_);
        return;
    }
    if (toolbar_.FillTooltip(header, mainMenu_))
        return;
    // Both handles are checked for non-null, so a notice whose hwndFrom is null cannot match a
    // list or pane not yet created.
    if (header->hwndFrom == ListView() && ListView())
        OnListNotify(header);
    else if (header->hwndFrom == computers_.Handle() && computers_.Handle()) {
        LRESULT result = 0;
        OnComputersNotify(header, &result);
        SetResult(result);
    }
}

void MainWindow::OnListNotify(NMHDR* header)
{
    // The cells, type-ahead and colours are the binding's.
    LRESULT result = 0;
    // Notices the binding consumes, such as cells, type-ahead and colours, never reach the switch.
    if (channelList_.HandleNotify(header, &result)) {
        SetResult(result);
        return;
    }
    switch (header->code) {
    case NM_DBLCLK:
        ShowProperties();
        break;
    case LVN_COLUMNCLICK: {
        const NMLISTVIEW* view = reinterpret_cast<const NMLISTVIEW*>(header);
        // GetKeyState is negative while Shift is held down.
        channels_.SortBy(view->iSubItem, false, GetKeyState(VK_SHIFT) < 0);
        break;
    }
    case LVN_ITEMCHANGED: {
        const NMLISTVIEW* view = reinterpret_cast<const NMLISTVIEW*>(header);
        // XOR leaves only the bits that changed, and the mask keeps the selection bit. A click
        // that deselects many rows posts a single MsgSelectionChanged, because the flag blocks
        // more posts until it is handled.
        if (((view->uOldState ^ view->uNewState) & LVIS_SELECTED) && !selectionUpdatePending_) {
            selectionUpdatePending_ = true;
            PostMessageW(Handle(), MsgSelectionChanged, 0, 0);
        }
        break;
    }
    case LVN_ODSTATECHANGED: {
        // A range of rows selected at once (Shift+click, Shift+arrows).
        const NMLVODSTATECHANGE* range = reinterpret_cast<const NMLVODSTATECHANGE*>(header);
        // Owner-data lists report a range change as one notice and not one per row, so it is
        // merged the same way.
        if (((range->uOldState ^ range->uNewState) & LVIS_SELECTED) && !selectionUpdatePending_) {
            selectionUpdatePending_ = true;
            PostMessageW(Handle(), MsgSelectionChanged, 0, 0);
        }
        break;
    }
    default:
        break;
    }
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
    // The work reads and writes through the session closed below.
    work_.Stop();
    // The pane's filter is copied into settings_ before the save below.
    if (pane_.Handle()) {
        pane_.ExchangeData(false);
        settings_.quickFilter = pane_.params;
    }
    CloseSession();
    // The temporary report file goes with the window.
    if (reportFilePath_[0])
        DeleteFileW(reportFilePath_);
    // Skipped when the settings were handed to the elevated instance, so this write cannot
    // overwrite what it may be reading.
    if (settingsLoaded_ && !settingsHandedOn_)
        LoadSaveSettings(true);
    // Ends the message loop.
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
    // The toolbar and status bar size themselves; only their heights are read here.
    GetWindowRect(toolbar_.Handle(), &toolbarRect);
    GetWindowRect(statusBar_.Handle(), &statusRect);
    int groupBottom = 0;
    HWND pane = pane_.Handle();
    if (pane) {
        RECT group = {};
        GetWindowRect(GetDlgItem(pane, IDC_QF_GROUP), &group);
        // Moves the group's rectangle from screen to pane coordinates, so its bottom is a height
        // inside the pane.
        MapWindowPoints(nullptr, pane, reinterpret_cast<POINT*>(&group), 2);
        groupBottom = group.bottom;
    }
    const int paneHeight = QuickFilterPaneHeight(settings_.useQuickFilter != 0, pane != nullptr, groupBottom, dpi_);
    const bool computers = ComputersPaneShown();
    const ChildLayout layout = ComputeChildLayout(
        client.right, client.bottom, toolbarRect.bottom - toolbarRect.top, statusRect.bottom - statusRect.top,
        paneHeight, computers ? ScaleToDpi(settings_.computersPaneHeight, dpi_) : 0, ScaleToDpi(5, dpi_));

    // One batch for the five children. A failed DeferWindowPos leaves defer null, and then every
    // later place call is skipped, EndDeferWindowPos included.
    HDWP defer = BeginDeferWindowPos(5);
    const auto place = [&defer](HWND child, const RECT& r, UINT flags) {
        if (defer && child)
            defer = DeferWindowPos(defer, child, nullptr, r.left, r.top, r.right, r.bottom, flags | SWP_NOZORDER);
    };
    place(toolbar_.Handle(), layout.toolbar, 0);
    // Only its size is set; SWP_NOMOVE keeps its position.
    place(statusBar_.Handle(), RECT{0, 0, layout.statusBar.cx, layout.statusBar.cy}, SWP_NOMOVE);
    place(ListView(), layout.list, 0);
    place(pane, layout.pane, 0);
    // The computers pane is shown or hidden within the same batch as its size.
    place(computers_.Handle(), layout.computers, computers ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    if (defer)
        EndDeferWindowPos(defer);
}

int MainWindow::RowsAtRisk()
{
    int count = 0;
    const int rows = channelList_.RowCount();
    // Walks every row the list holds, once for each status bar update.
    for (int row = 0; row < rows; ++row) {
        ReportItem* item = nullptr;
        if (channelList_.RowItem(row, &item) && channels_.RiskOf(item) != LogRisk::None)
            ++count;
    }
    return count;
}

void MainWindow::UpdateStatusBar()
{
    wchar_t text[kStatusBarChars];
    wchar_t fleet[kStatusTextChars];
    const bool fleetShown = FleetStatusText(fleet);
    // While background work reports progress, that text takes the place of the counts.
    if (!work_.ProgressText(text)) {
        // A required channel that is missing has no row to show it: the bar counts them.
        StringList missing;
        const int missingCount = baseline_.MissingRequired(channels_, &missing);
        FormatStatusText(Text(IDS_STATUS_ITEMS), Text(IDS_STATUS_SELECTED), channelList_.RowCount(),
                         channelList_.SelectedCount(), text, Text(IDS_STATUS_AT_RISK), RowsAtRisk(),
                         Text(missingCount == 1 ? IDS_REQUIRED_MISSING_ONE : IDS_REQUIRED_MISSING_COUNT),
                         missingCount);
    }
    if (fleetShown) {
        // The computers first; the rows they gave after them.
        wchar_t rows[kStatusBarChars];
        // text is both the source and the destination of the format below, so it is copied out
        // first.
        CopyBounded(rows, text, kStatusBarChars);
        // _snwprintf does not terminate a string it truncates, so the last character is set by
        // hand.
        _snwprintf(text, kStatusBarChars - 1, L"%s; %s", fleet, rows);
        text[kStatusBarChars - 1] = L'\0';
    }
    if (Handle())
        statusBar_.SetText(text);
}

void MainWindow::UpdateMenuState(HMENU popup)
{
    SelectionKinds kinds;
    // Both kinds start true only when something is selected, so an empty selection leaves both
    // false.
    kinds.onlyAlwaysOn = kinds.onlyDirect = channelList_.SelectedCount() > 0;
    int row = -1;
    while (ChannelRecord* channel = NextSelectedChannel(&row)) {
        kinds.onlyAlwaysOn = kinds.onlyAlwaysOn && IsAlwaysOnChannel(channel->name);
        kinds.onlyDirect = kinds.onlyDirect && IsDirectChannel(*channel);
        // Once both are false no further row can change them, so the walk stops early.
        if (!kinds.onlyAlwaysOn && !kinds.onlyDirect)
            break;
    }
    const MenuState state =
        ComputeMenuState(channelList_.SelectedCount(), channelList_.RowCount(), settings_, work_.Busy(),
                         channels_.CurrentBaseline() != nullptr, kinds);
    ApplyMenuState(state, mainMenu_, popup, toolbar_.Handle());
    CheckMenuItem(mainMenu_, IDM_SHOW_COMPUTERS_PANE, settings_.showComputersPane ? MF_CHECKED : MF_UNCHECKED);
    // The computers pane item is usable only for a list of several computers.
    EnableMenuItem(mainMenu_, IDM_SHOW_COMPUTERS_PANE, IsFleet() ? MF_ENABLED : MF_GRAYED);
    UpdateShieldMarks();
}

bool MainWindow::OnClose()
{
    // With the tray icon, closing hides the window; Exit ends the program.
    if (!settings_.trayIcon)
        return false;
    ShowWindow(Handle(), SW_HIDE);
    return true;
}

bool MainWindow::OnSetCursor(HWND under, UINT hitTest)
{
    if (statusBar_.Handle() && under == statusBar_.Handle()) {
        SetCursor(LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDCUR_HAND)));
        return true;
    }
    // Working in the background, yet open to the user.
    if (work_.Busy() && hitTest == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
        return true;
    }
    return false;
}

bool MainWindow::NeedsElevationToChange() const
{
    // A remote session carries its own account's rights, as each computer
    // of a list of several does.
    return !IsFleet() && !session_.IsRemote() && !ProcessIsElevated();
}

void MainWindow::UpdateShieldMarks()
{
    const bool shown = NeedsElevationToChange();
    // The toolbar is updated every time. The menus change only when the state flips; shieldShown_
    // starts at -1, so the first call always sets them.
    toolbar_.ShowShield(shown);
    if (shieldShown_ == (shown ? 1 : 0))
        return;
    shieldShown_ = shown ? 1 : 0;
    // A null bitmap takes the shield off the menu items.
    HBITMAP bitmap = shown ? ShieldMenuBitmap() : nullptr;
    SetShieldBitmap(mainMenu_, bitmap);
    SetShieldBitmap(contextMenu_.Get(), bitmap);
}

HBITMAP MainWindow::ShieldMenuBitmap()
{
    // A menu item does not own its bitmap: every item shares this one.
    if (!shieldBitmap_) {
        // The icon is destroyed when shield goes out of scope. The bitmap made from it stays in
        // shieldBitmap_ for the window's life, at the small-icon size.
        IconHandle shield(LoadShieldIcon(GetSystemMetrics(SM_CXSMICON)));
        shieldBitmap_.Attach(CreateMenuBitmapOfIcon(shield.Get()));
    }
    return shieldBitmap_.Get();
}

void MainWindow::ApplyListStyles()
{
    channelList_.SetExtendedStyle(LVS_EX_GRIDLINES, settings_.showGridLines != 0);
    channelList_.SetExtendedStyle(LVS_EX_INFOTIP, settings_.showInfoTip != 0);
    channelList_.SetExtendedStyle(LVS_EX_DOUBLEBUFFER, true);
}

void MainWindow::ApplyListFont()
{
    listFont_.Apply(ListView(), settings_.mainFont, dpi_);
}

void MainWindow::ShowContextMenu()
{
    POINT at = {};
    GetCursorPos(&at);
    // Popup 0 of the context menu is what is shown; without it nothing happens.
    HMENU popup = contextMenu_ ? GetSubMenu(contextMenu_.Get(), 0) : nullptr;
    if (!popup)
        return;
    // Its items are enabled for the current selection before it appears.
    UpdateMenuState(popup);
    // With no TPM_RETURNCMD, the chosen item reaches the window as WM_COMMAND.
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x, at.y, 0, Handle(), nullptr);
}
