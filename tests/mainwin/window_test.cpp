// The real main window on the stand-in Event Log service: first load,
// refresh, view options, menu and toolbar states, status bar, title,
// toolbar images and the quick-filter pane's placement.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/support/dialogs.h"
#include "tests/support/state_file.h"
#include "tests/support/window_harness.h"

namespace {

// Builds one channel row for the state. Isolation is always "1"; records, enabled and publisher
// default to "1", "1" and empty.
ChannelSpec Channel(const wchar_t* name, const wchar_t* records = L"1", const wchar_t* enabled = L"1",
                    const wchar_t* publisher = L"")
{
    ChannelSpec spec;
    spec.name = name;
    spec.records = records;
    spec.enabled = enabled;
    spec.publisher = publisher;
    spec.isolation = L"1";
    return spec;
}

std::vector<std::wstring> Names(std::initializer_list<const wchar_t*> names)
{
    return std::vector<std::wstring>(names.begin(), names.end());
}

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() : folder_(L"mainwin") { RemoveSettingsFile(); }
    ~MainWindowTest() override
    {
        harness_.reset();
        RemoveSettingsFile();
    }

    void UseChannels(const std::vector<ChannelSpec>& rows) { ASSERT_TRUE(UseState(folder_, rows)); }

    // Starts with /nosaveload by default, so a test touches the settings file only when it passes
    // another command line, as the saved-sort tests pass "".
    void Start(const std::vector<ChannelSpec>& rows, const wchar_t* commandLine = L"/nosaveload")
    {
        UseChannels(rows);
        harness_.reset(new WindowHarness(commandLine));
        ASSERT_NE(harness_->Handle(), nullptr);
        harness_->Pump();
    }

    int RowItemIndex(int row)
    {
        int index = -1;
        // RowItem gives the store index behind a list row, which follows the order in which
        // channels were scanned.
        W().Window().ChannelList().RowItem(row, nullptr, &index);
        return index;
    }

    RECT ListRect()
    {
        RECT r;
        GetWindowRect(W().List(), &r);
        // Converts from screen to main-window client coordinates, so positions compare directly
        // with toolbar heights and client sizes.
        MapWindowPoints(nullptr, W().Handle(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    WindowHarness& W() { return *harness_; }

    TestFolder folder_;
    std::unique_ptr<WindowHarness> harness_;
};

// ---- Loading -------------------------------------------------------------------

TEST_F(MainWindowTest, FirstLoadKeepsScanOrderInTheStoreAndSortsRowsByName)
{
    Start({Channel(L"Charlie", L"1", L"1", L"p2"), Channel(L"alpha", L"1", L"1", L"p3"),
           Channel(L"Bravo", L"1", L"1", L"p1")});
    // Names sort without regard to case, while the store keeps the scan order: Charlie 0, alpha 1,
    // Bravo 2.
    EXPECT_EQ(W().Column(kColChannelName), Names({L"alpha", L"Bravo", L"Charlie"}));
    EXPECT_EQ(RowItemIndex(0), 1);
    EXPECT_EQ(RowItemIndex(1), 2);
    EXPECT_EQ(RowItemIndex(2), 0);
    EXPECT_EQ(W().StatusText(), L"3 item(s), 1 Selected");
    EXPECT_EQ(WindowText(W().Handle()), L"Tallowmere");
    // After the first load, focus is in the list.
    EXPECT_EQ(GetFocus(), W().List());
}

TEST_F(MainWindowTest, FirstLoadSortsByTheSavedKey)
{
    WriteSetting(L"Sort", L"4097");  // publisher, descending
    Start({Channel(L"Charlie", L"1", L"1", L"p2"), Channel(L"alpha", L"1", L"1", L"p3"),
           Channel(L"Bravo", L"1", L"1", L"p1")},
          L"");
    // Publisher descending gives p3 (alpha), then p2 (Charlie), then p1 (Bravo).
    EXPECT_EQ(W().Column(kColChannelName), Names({L"alpha", L"Charlie", L"Bravo"}));
}

TEST_F(MainWindowTest, RowsShowTheChannelImageByEnabledState)
{
    Start({Channel(L"On"), Channel(L"Off", L"1", L"0")});
    for (int row = 0; row < 2; ++row) {
        LVITEMW item = {};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        SendMessageW(W().List(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // Enabled channels use image 0 and disabled ones image 1, from a small image list of
        // exactly two images.
        EXPECT_EQ(item.iImage, W().Cell(row, kColChannelName) == L"On" ? 0 : 1);
    }
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(W().List(), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    EXPECT_EQ(ImageList_GetImageCount(images), 2);
}

TEST_F(MainWindowTest, F5KeepsRowOrderUpdatesRowsInPlaceAndMergesNewChannelsIntoTheSort)
{
    WriteSetting(L"Sort", L"4096");  // channel name, descending
    // The empty command line lets the saved sort be read.
    Start({Channel(L"A", L"5"), Channel(L"B", L"7"), Channel(L"C", L"9")}, L"");
    ASSERT_EQ(W().Column(kColChannelName), Names({L"C", L"B", L"A"}));

    // The new state drops A, adds D and raises B's count from 7 to 70.
    UseChannels({Channel(L"D", L"1"), Channel(L"B", L"70"), Channel(L"C", L"9")});
    W().Key(VK_F5);
    // A is removed, B is updated in place, and D goes to the top by the descending sort instead of
    // being appended.
    EXPECT_EQ(W().Column(kColChannelName), Names({L"D", L"C", L"B"}));
    EXPECT_EQ(W().Cell(2, kColEventsCount), L"70");
    // D is added to the store after the three earlier channels, so its index is 3.
    EXPECT_EQ(RowItemIndex(0), 3);
    EXPECT_EQ(W().StatusText(), L"3 item(s), 1 Selected");
    // LVM_GETNEXTITEM from -1 with LVNI_SELECTED finds the first selected row.
    EXPECT_EQ(W().Cell(static_cast<int>(SendMessageW(W().List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                     LVNI_SELECTED)),
                       kColChannelName),
              L"C")
        << "the selection stays on its channel";

    // The vanished channel comes back in its place, in its old slot.
    UseChannels({Channel(L"A", L"5"), Channel(L"B", L"70"), Channel(L"C", L"9"), Channel(L"D", L"1")});
    // The Refresh command works like F5: A returns at the end of the descending order, still at
    // store index 0.
    W().Command(IDM_REFRESH);
    EXPECT_EQ(W().Column(kColChannelName), Names({L"D", L"C", L"B", L"A"}));
    EXPECT_EQ(RowItemIndex(3), 0);
}

TEST_F(MainWindowTest, ViewOptionsHideChannelsAndResort)
{
    Start({Channel(L"Zero", L"0"), Channel(L"Off", L"3", L"0"), Channel(L"On", L"5"), Channel(L"NoStats", L"-")});
    EXPECT_EQ(W().Rows(), 4);

    W().Command(IDM_SHOW_ONLY_ENABLED);
    EXPECT_TRUE(W().MenuChecked(IDM_SHOW_ONLY_ENABLED));
    // Showing only enabled channels removes Off, and the rest keep the name order.
    EXPECT_EQ(W().Column(kColChannelName), Names({L"NoStats", L"On", L"Zero"}));

    // A log whose count cannot be read is not one without events.
    W().Command(IDM_HIDE_ZERO_EVENTS);
    EXPECT_TRUE(W().MenuChecked(IDM_HIDE_ZERO_EVENTS));
    // Both filters combine, so Zero is hidden as well.
    EXPECT_EQ(W().Column(kColChannelName), Names({L"NoStats", L"On"}));
    EXPECT_EQ(W().StatusText().substr(0, 10), L"2 item(s),");

    W().Command(IDM_SHOW_ONLY_ENABLED);
    EXPECT_FALSE(W().MenuChecked(IDM_SHOW_ONLY_ENABLED));
    // Turning the enabled filter off brings back Off, while Zero stays hidden.
    EXPECT_EQ(W().Column(kColChannelName), Names({L"NoStats", L"Off", L"On"}));

    W().Command(IDM_HIDE_ZERO_EVENTS);
    EXPECT_EQ(W().Column(kColChannelName), Names({L"NoStats", L"Off", L"On", L"Zero"}));
}

// ---- Menu and toolbar states ---------------------------------------------------------

struct Expected {
    // Selected row count for one case, and whether Properties (exactly one row) and the selection
    // commands (one or more rows) should be enabled.
    int selected;
    bool properties;
    bool selection;
};

TEST_F(MainWindowTest, SelectionCommandsGreyByTheNumberOfSelectedRows)
{
    Start({Channel(L"A"), Channel(L"B"), Channel(L"C")});
    // Submenu 0 of the context menu is the popup shown on right click.
    HMENU context = GetSubMenu(W().Window().ContextMenu(), 0);
    const int selectionCommands[] = {IDM_SAVE_SELECTED, IDM_COPY_SELECTED, IDM_ENABLE_CHANNELS,
                                     IDM_DISABLE_CHANNELS, IDM_CLEAR_CHANNELS, IDM_HTML_REPORT_SELECTED};
    const int withButtons[] = {IDM_SAVE_SELECTED, IDM_COPY_SELECTED, IDM_ENABLE_CHANNELS, IDM_DISABLE_CHANNELS};
    const int inContext[] = {IDM_SAVE_SELECTED, IDM_COPY_SELECTED, IDM_ENABLE_CHANNELS, IDM_DISABLE_CHANNELS,
                             IDM_CLEAR_CHANNELS};
    // Two selected rows separate the two rules: Properties turns grey while the selection commands
    // stay enabled.
    const Expected cases[] = {{0, false, false}, {1, true, true}, {2, false, true}};
    for (const Expected& c : cases) {
        std::vector<int> rows;
        for (int i = 0; i < c.selected; ++i)
            rows.push_back(i);
        W().Select(rows);
        // The context popup is updated explicitly before its items are read.
        W().Window().UpdateMenuState(context);
        SCOPED_TRACE(c.selected);
        EXPECT_EQ(W().MenuEnabled(IDM_PROPERTIES), c.properties);
        EXPECT_EQ(W().ButtonEnabled(IDM_PROPERTIES), c.properties);
        EXPECT_EQ(!IsItemGrey(context, IDM_PROPERTIES), c.properties);
        for (int command : selectionCommands)
            EXPECT_EQ(W().MenuEnabled(command), c.selection) << command;
        for (int command : withButtons)
            EXPECT_EQ(W().ButtonEnabled(command), c.selection) << command;
        for (int command : inContext)
            EXPECT_EQ(!IsItemGrey(context, command), c.selection) << command;
        // Find, Refresh and Exit stay enabled whatever the selection.
        EXPECT_TRUE(W().MenuEnabled(IDM_FIND));
        EXPECT_TRUE(W().ButtonEnabled(IDM_REFRESH));
        EXPECT_TRUE(W().ButtonEnabled(IDM_EXIT));
    }
}

TEST_F(MainWindowTest, EmptyListGreysFindReportAndAutoSize)
{
    Start({});
    EXPECT_EQ(W().Rows(), 0);
    EXPECT_EQ(W().StatusText(), L"0 item(s)");
    // With no rows, commands that act on rows or columns are grey, while refresh, setup, exit and
    // Select All stay available.
    for (int command : {IDM_FIND, IDM_HTML_REPORT_ALL, IDM_AUTO_SIZE_COLUMNS, IDM_AUTO_SIZE_COLUMNS_HEADERS,
                        IDM_PROPERTIES, IDM_SAVE_SELECTED})
        EXPECT_FALSE(W().MenuEnabled(command)) << command;
    EXPECT_FALSE(W().ButtonEnabled(IDM_FIND));
    for (int command : {IDM_REFRESH, IDM_CHOOSE_COLUMNS, IDM_CHOOSE_DATA_SOURCE, IDM_SET_MAX_FILE_SIZE, IDM_EXIT,
                        IDM_RETENTION_ARCHIVE, IDM_SELECT_ALL})
        EXPECT_TRUE(W().MenuEnabled(command)) << command;
}

TEST_F(MainWindowTest, SelectAllAndDeselectAllKeysUpdateTheStatusBarOnce)
{
    std::vector<ChannelSpec> channels;
    for (int i = 0; i < 60; ++i)
        channels.push_back(Channel((L"Channel" + std::to_wstring(100 + i)).c_str()));
    Start(channels);

    // The counter and the old procedure are static because a plain function used as the window
    // procedure cannot carry captured state.
    static int updates = 0;
    static WNDPROC original = nullptr;
    struct Counter {
        static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
        {
            // Only text set on part 0 is counted: the low byte of wParam is the part index, and
            // the high byte carries the drawing type.
            if (message == SB_SETTEXTW && LOBYTE(LOWORD(wParam)) == 0)
                ++updates;
            return CallWindowProcW(original, window, message, wParam, lParam);
        }
    };
    HWND status = W().Window().StatusBar().Handle();
    // Subclasses the status bar to count how many times part 0 is written during one key press.
    original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(status, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Counter::Proc)));
    updates = 0;
    // Ctrl+A changes the selection of 60 rows, yet exactly one status update may follow.
    W().Key('A', true);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(W().StatusText(), L"60 item(s), 60 Selected");
    EXPECT_TRUE(W().MenuEnabled(IDM_SAVE_SELECTED));
    EXPECT_FALSE(W().MenuEnabled(IDM_PROPERTIES));

    updates = 0;
    // Ctrl+D clears all 60 with one update, and the count line loses its Selected part.
    W().Key('D', true);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(W().StatusText(), L"60 item(s)");
    EXPECT_FALSE(W().MenuEnabled(IDM_SAVE_SELECTED));
    // The original procedure is put back before the harness destroys the status bar.
    SetWindowLongPtrW(status, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
}

TEST_F(MainWindowTest, CheckMarksAndTheEncodingRadioGroupFollowTheCommands)
{
    Start({Channel(L"A")});
    struct Toggle {
        int command;
        // A pointer to member lets one loop check four different int fields.
        int AppSettings::*setting;
    } toggles[] = {
        {IDM_SHOW_GRID_LINES, &AppSettings::showGridLines},   {IDM_SHOW_TOOLTIPS, &AppSettings::showInfoTip},
        {IDM_MARK_ODD_EVEN_ROWS, &AppSettings::markOddEvenRows}, {IDM_SHOW_TIME_IN_GMT, &AppSettings::showTimeInGmt},
    };
    AppSettings& settings = W().Window().Settings();
    for (const Toggle& t : toggles) {
        const int before = settings.*t.setting;
        EXPECT_EQ(W().MenuChecked(t.command), before != 0) << t.command;
        W().Command(t.command);
        // Each command flips its field between 0 and 1, and the check mark follows.
        EXPECT_EQ(settings.*t.setting, before ? 0 : 1) << t.command;
        EXPECT_EQ(W().MenuChecked(t.command), before == 0) << t.command;
    }
    const DWORD styles = static_cast<DWORD>(SendMessageW(W().List(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    // After the toggles, grid lines are on and info tips off. Double buffering, full-row select
    // and header drag are expected whatever the options.
    EXPECT_TRUE(styles & LVS_EX_GRIDLINES);
    EXPECT_FALSE(styles & LVS_EX_INFOTIP);
    EXPECT_TRUE(styles & LVS_EX_DOUBLEBUFFER);
    EXPECT_TRUE(styles & LVS_EX_FULLROWSELECT);
    EXPECT_TRUE(styles & LVS_EX_HEADERDRAGDROP);

    W().Command(IDM_ENCODING_UTF8);
    // UTF-8 is stored as encoding value 3.
    EXPECT_EQ(settings.saveFileEncoding, 3);
    // Walks the group's contiguous command range; only UTF-8 may be checked.
    for (int command = IDM_ENCODING_FIRST; command <= IDM_ENCODING_LAST; ++command) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_STATE;
        GetMenuItemInfoW(W().Window().MainMenu(), static_cast<UINT>(command), FALSE, &info);
        // The group's one checked item carries the radio mark.
        EXPECT_EQ((info.fState & MFS_CHECKED) != 0, command == IDM_ENCODING_UTF8) << command;
        if (command == IDM_ENCODING_UTF8) {
            EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
        }
    }
}

TEST_F(MainWindowTest, CommandsWithAnotherNotificationCodeAreIgnored)
{
    Start({Channel(L"A")});
    AppSettings& settings = W().Window().Settings();
    // Code 2 is neither menu (0) nor accelerator (1), so the command must be ignored.
    W().Command(IDM_SHOW_GRID_LINES, 2);
    EXPECT_EQ(settings.showGridLines, 0);
    W().Command(IDM_SHOW_GRID_LINES, 1);  // an accelerator
    EXPECT_EQ(settings.showGridLines, 1);
}

TEST_F(MainWindowTest, ClearAnsweredNoChangesNothingAndShowsNoError)
{
    Start({Channel(L"A", L"5")});
    std::vector<std::wstring> boxes;
    {
        // The watcher answers No, and its scope ends before the checks so its thread has stopped.
        BoxWatcher watcher(IDNO);
        W().Command(IDM_CLEAR_CHANNELS);
        boxes = watcher.Texts();
    }
    ASSERT_EQ(boxes.size(), 1u);
    // The text must match exactly, including the space before the question mark.
    EXPECT_EQ(boxes[0], L"Do you really want to clear all events of the selected channels ?");
    // The count is unchanged, and the single recorded box shows that no error box followed.
    EXPECT_EQ(W().Cell(0, kColEventsCount), L"5");
}

// ---- Status bar, title, activation, closing --------------------------------------------

TEST_F(MainWindowTest, TitleKeepsTheProductNameAtItsStart)
{
    Start({Channel(L"A")});
    // A title that does not start with the product name is replaced by that name alone.
    SetWindowTextW(W().Handle(), L"Untitled");
    EXPECT_EQ(WindowText(W().Handle()), L"Tallowmere");
    SetWindowTextW(W().Handle(), L"TALLOWMERE - test");
    // A title starting with the name in another case is kept exactly as given.
    EXPECT_EQ(WindowText(W().Handle()), L"TALLOWMERE - test");
}

TEST_F(MainWindowTest, StatusBarHasTheCountAndTheOwnerDrawnLink)
{
    Start({Channel(L"A"), Channel(L"B")});
    int edges[4] = {};
    // Exactly two parts: the count ends at 300 and the link at 1024.
    EXPECT_EQ(SendMessageW(W().Window().StatusBar().Handle(), SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)), 2);
    EXPECT_EQ(edges[0], 300);
    EXPECT_EQ(edges[1], 1024);
    const LRESULT link = SendMessageW(W().Window().StatusBar().Handle(), SB_GETTEXTLENGTHW, 1, 0);
    // The high word of SB_GETTEXTLENGTH carries the drawing type, so this checks that the link
    // part is owner-drawn.
    EXPECT_EQ(HIWORD(link) & SBT_OWNERDRAW, SBT_OWNERDRAW);
    EXPECT_STREQ(W().Window().StatusBar().LinkCaption(), L"Tallowmere on the Web");
    EXPECT_TRUE(GetWindowLongPtrW(W().Window().StatusBar().Handle(), GWL_EXSTYLE) & WS_EX_COMPOSITED);
}

TEST_F(MainWindowTest, OnlyKeyboardOrProgramActivationMovesTheFocusToTheList)
{
    Start({Channel(L"A")});
    HWND edit = GetDlgItem(W().Window().PaneWindow(), IDC_QF_TEXT);
    W().Command(IDM_USE_QUICK_FILTER);
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    // A mouse activation leaves focus where it was, in the filter edit.
    SendMessageW(W().Handle(), WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 0), 0);
    W().Pump();
    EXPECT_NE(GetFocus(), W().List());
    // WA_ACTIVE, used for keyboard or program activation, moves focus to the list.
    SendMessageW(W().Handle(), WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    W().Pump();
    EXPECT_EQ(GetFocus(), W().List());
}

TEST_F(MainWindowTest, CloseHidesTheWindowWhileTheTrayOptionIsOn)
{
    Start({Channel(L"A")});
    W().Command(IDM_TRAY_ICON);
    EXPECT_TRUE(W().MenuChecked(IDM_TRAY_ICON));
    // With the tray option on, WM_CLOSE only hides the window, and the open-from-tray command
    // shows it again.
    SendMessageW(W().Handle(), WM_CLOSE, 0, 0);
    W().Pump();
    ASSERT_TRUE(IsWindow(W().Handle()));
    EXPECT_FALSE(IsWindowVisible(W().Handle()));
    W().Command(IDM_OPEN_FROM_TRAY);
    EXPECT_TRUE(IsWindowVisible(W().Handle()));

    W().Command(IDM_TRAY_ICON);
    SendMessageW(W().Handle(), WM_CLOSE, 0, 0);
    W().Pump();
    // With the option off again, WM_CLOSE destroys the window and the window's handle becomes
    // null.
    EXPECT_EQ(W().Window().Handle(), nullptr);
}

TEST_F(MainWindowTest, ExitDestroysTheWindowAndPostsQuit)
{
    Start({Channel(L"A")});
    HWND window = W().Handle();
    // The window is already gone when SendMessageW returns, so the destroy happens inside the
    // handler.
    SendMessageW(window, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_FALSE(IsWindow(window));
    MSG msg;
    bool quit = false;
    // WM_QUIT is looked for directly, because Pump would discard it.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        quit = quit || msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

// ---- Toolbar --------------------------------------------------------------------

TEST_F(MainWindowTest, ToolbarHasTenButtonsWithMenuTextTooltips)
{
    Start({Channel(L"A")});
    HWND toolbar = W().Window().Toolbar().Handle();
    // Ten buttons, including separators at positions 0 and 3.
    ASSERT_EQ(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0), 10);
    const struct {
        int command;
        int image;
    } expected[] = {{0, -1},
                    {IDM_DISABLE_CHANNELS, TOOLBAR_IMAGE_DISABLE},
                    {IDM_ENABLE_CHANNELS, TOOLBAR_IMAGE_ENABLE},
                    {0, -1},
                    {IDM_SAVE_SELECTED, TOOLBAR_IMAGE_SAVE},
                    {IDM_REFRESH, TOOLBAR_IMAGE_REFRESH},
                    {IDM_COPY_SELECTED, TOOLBAR_IMAGE_COPY},
                    {IDM_PROPERTIES, TOOLBAR_IMAGE_PROPERTIES},
                    {IDM_FIND, TOOLBAR_IMAGE_FIND},
                    {IDM_EXIT, TOOLBAR_IMAGE_EXIT}};
    for (int i = 0; i < 10; ++i) {
        TBBUTTON button = {};
        SendMessageW(toolbar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button));
        if (expected[i].command == 0) {
            EXPECT_TRUE(button.fsStyle & TBSTYLE_SEP) << i;
            continue;
        }
        EXPECT_EQ(button.idCommand, expected[i].command) << i;
        EXPECT_EQ(button.iBitmap, expected[i].image) << i;
    }

    NMTTDISPINFOW info = {};
    // A tooltip request is built by hand, using the toolbar's tooltip window as sender and the
    // button's command as id, then sent to the main window.
    info.hdr.hwndFrom = reinterpret_cast<HWND>(SendMessageW(toolbar, TB_GETTOOLTIPS, 0, 0));
    info.hdr.idFrom = IDM_SAVE_SELECTED;
    info.hdr.code = TTN_GETDISPINFOW;
    ASSERT_NE(info.hdr.hwndFrom, nullptr);
    SendMessageW(W().Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    // The tooltip is the menu item's text, including its & mark and the tab-separated shortcut.
    EXPECT_STREQ(info.lpszText, L"&Save Selected Items\tCtrl+S");
}

// Every pixel of the 16 x 16 image index of list, drawn on white.
std::vector<COLORREF> ImagePixels(HIMAGELIST list, int index)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, 16, 16};
    // The image is drawn on white, so transparent pixels come out white, which IsGrey accepts.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ImageList_Draw(list, index, dc, 0, 0, ILD_NORMAL);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

bool IsGrey(COLORREF c)
{
    // Grey means equal red, green and blue, so white and black count too.
    return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
}

TEST_F(MainWindowTest, DisabledToolbarImagesAreGreyAndNormalOnesKeepTheirColours)
{
    Start({Channel(L"A")});
    HWND toolbar = W().Window().Toolbar().Handle();
    HIMAGELIST disabled = reinterpret_cast<HIMAGELIST>(SendMessageW(toolbar, TB_GETDISABLEDIMAGELIST, 0, 0));
    ASSERT_EQ(disabled, W().Window().Toolbar().DisabledImages());
    // The strip's 8 images, then those of Disable and Enable again, which
    // carry the shield while the program is not elevated.
    const int count = ImageList_GetImageCount(disabled);
    // 10 disabled images for an 8-image strip: the two extra ones follow the strip, as the comment
    // above explains.
    ASSERT_EQ(count, 8 + 2);
    HIMAGELIST normal = reinterpret_cast<HIMAGELIST>(SendMessageW(toolbar, TB_GETIMAGELIST, 0, 0));
    ASSERT_NE(normal, nullptr);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (int image = 0; image < count; ++image) {
        bool coloured = false;
        int greyShades = 0;
        for (COLORREF c : ImagePixels(normal, image))
            coloured = coloured || !IsGrey(c);
        // Pixels in the button face colour are skipped. Every other pixel of a disabled image must
        // be grey with a level from 128 to 224.
        for (COLORREF c : ImagePixels(disabled, image)) {
            if (c == face)
                continue;
            EXPECT_TRUE(IsGrey(c)) << image;
            EXPECT_GE(GetRValue(c), 128) << image;
            EXPECT_LE(GetRValue(c), 224) << image;
            ++greyShades;
        }
        EXPECT_TRUE(coloured) << image;
        // At least one grey pixel proves the disabled image is not blank.
        EXPECT_GT(greyShades, 0) << image;
    }
}

// ---- Quick-filter pane and layout ----------------------------------------------------

TEST_F(MainWindowTest, CtrlQShowsThePaneAboveTheListAndHidesItAgain)
{
    Start({Channel(L"A")});
    HWND pane = W().Window().PaneWindow();
    ASSERT_NE(pane, nullptr);
    RECT toolbar;
    GetWindowRect(W().Window().Toolbar().Handle(), &toolbar);
    // The list starts at the toolbar's height plus one pixel.
    const int below = toolbar.bottom - toolbar.top + 1;
    EXPECT_FALSE(IsWindowVisible(pane));
    EXPECT_EQ(ListRect().top, below);

    // Ctrl+Q shows the pane, checks the menu item and moves focus into the filter edit.
    W().Key('Q', true);
    EXPECT_TRUE(IsWindowVisible(pane));
    EXPECT_TRUE(W().MenuChecked(IDM_USE_QUICK_FILTER));
    EXPECT_EQ(GetFocus(), GetDlgItem(pane, IDC_QF_TEXT));
    RECT group;
    GetWindowRect(GetDlgItem(pane, IDC_QF_GROUP), &group);
    MapWindowPoints(nullptr, pane, reinterpret_cast<POINT*>(&group), 2);
    RECT paneRect;
    GetWindowRect(pane, &paneRect);
    MapWindowPoints(nullptr, W().Handle(), reinterpret_cast<POINT*>(&paneRect), 2);
    RECT client;
    GetClientRect(W().Handle(), &client);
    EXPECT_EQ(paneRect.top, below);
    // The pane is as tall as the group box's bottom plus 6 pixels, and the list moves down by the
    // same amount.
    EXPECT_EQ(paneRect.bottom - paneRect.top, group.bottom + 6);
    EXPECT_EQ(paneRect.right - paneRect.left, client.right);
    EXPECT_EQ(ListRect().top, below + group.bottom + 6);

    // The edit stretches with the pane; the lists keep to its right edge.
    RECT edit, columns;
    GetWindowRect(GetDlgItem(pane, IDC_QF_TEXT), &edit);
    GetWindowRect(GetDlgItem(pane, IDC_QF_COLUMNS_MODE), &columns);
    MapWindowPoints(nullptr, pane, reinterpret_cast<POINT*>(&columns), 2);
    EXPECT_GT(edit.right - edit.left, 134);
    EXPECT_LT(client.right - columns.right, 30);

    // A second Ctrl+Q hides the pane and moves the list back under the toolbar.
    W().Key('Q', true);
    EXPECT_FALSE(IsWindowVisible(pane));
    EXPECT_FALSE(W().MenuChecked(IDM_USE_QUICK_FILTER));
    EXPECT_EQ(ListRect().top, below);
}

TEST_F(MainWindowTest, ListFillsTheWindowBetweenToolbarAndStatusBar)
{
    Start({Channel(L"A")});
    SetWindowPos(W().Handle(), nullptr, 10, 10, 700, 500, SWP_NOZORDER);
    W().Pump();
    RECT client, status;
    GetClientRect(W().Handle(), &client);
    GetWindowRect(W().Window().StatusBar().Handle(), &status);
    const RECT list = ListRect();
    EXPECT_EQ(list.left, 0);
    EXPECT_EQ(list.right, client.right);
    // Below the list is the status bar's height plus one pixel.
    EXPECT_EQ(list.bottom, client.bottom - (status.bottom - status.top + 1));
}

// ---- Fonts ------------------------------------------------------------------------

TEST_F(MainWindowTest, UseDefaultFontReturnsTheListToItsOwnFont)
{
    Start({Channel(L"A")});
    const LRESULT standard = SendMessageW(W().List(), WM_GETFONT, 0, 0);
    AppSettings& settings = W().Window().Settings();
    wcscpy(settings.mainFont.lfFaceName, L"Courier New");
    settings.mainFont.lfHeight = -20;
    settings.mainFont.lfItalic = TRUE;  // not carried over
    // Calling ApplyListFont directly after editing the settings avoids the font dialog.
    W().Window().ApplyListFont();
    const HFONT chosen = reinterpret_cast<HFONT>(SendMessageW(W().List(), WM_GETFONT, 0, 0));
    ASSERT_NE(reinterpret_cast<LRESULT>(chosen), standard);
    LOGFONTW font = {};
    GetObjectW(chosen, sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, -20);
    EXPECT_FALSE(font.lfItalic);

    // Default Font restores the list's original font and clears both the face name and the height.
    W().Command(IDM_DEFAULT_FONT);
    EXPECT_EQ(SendMessageW(W().List(), WM_GETFONT, 0, 0), standard);
    EXPECT_EQ(settings.mainFont.lfFaceName[0], L'\0');
    EXPECT_EQ(settings.mainFont.lfHeight, 0);
}

TEST_F(MainWindowTest, CancelledFontDialogChangesNothing)
{
    Start({Channel(L"A")});
    AppSettings& settings = W().Window().Settings();
    LOGFONTW before = settings.mainFont;
    {
        // The watcher cancels the font dialog, and exactly one dialog must have been seen.
        BoxWatcher watcher(IDCANCEL);
        W().Command(IDM_SELECT_FONT);
        EXPECT_EQ(watcher.Texts().size(), 1u);
    }
    // The font is compared byte by byte, so any change to it fails the test.
    EXPECT_EQ(memcmp(&before, &settings.mainFont, sizeof(before)), 0);
    EXPECT_EQ(GetFocus(), W().List());
}

// ---- Context menu --------------------------------------------------------------------

namespace context {

struct Seen {
    bool shown = false;
    bool propertiesGrey = false;
    bool saveGrey = false;
    // refreshGrey starts true, so if the menu is never seen, the Refresh check cannot pass.
    bool refreshGrey = true;
};

struct Watch {
    HMENU popup;
    Seen seen;
};

BOOL CALLBACK FindMenuWindow(HWND window, LPARAM param)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    // "#32768" is the class of popup menu windows.
    if (owner == GetCurrentProcessId() && wcscmp(className, L"#32768") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    return TRUE;
}

// Reads the popup's states while it is open, then closes it with Escape.
DWORD WINAPI CloseMenu(void* param)
{
    Watch* watch = static_cast<Watch*>(param);
    // Polls up to 500 times, 20 ms apart, for about 10 s in all, until the popup appears.
    for (int i = 0; i < 500; ++i) {
        HWND menu = nullptr;
        EnumWindows(FindMenuWindow, reinterpret_cast<LPARAM>(&menu));
        if (!menu) {
            Sleep(20);
            continue;
        }
        watch->seen.shown = true;
        watch->seen.propertiesGrey = IsItemGrey(watch->popup, IDM_PROPERTIES);
        watch->seen.saveGrey = IsItemGrey(watch->popup, IDM_SAVE_SELECTED);
        watch->seen.refreshGrey = IsItemGrey(watch->popup, IDM_REFRESH);
        // Escape closes the popup, which ends the modal menu loop running inside WM_CONTEXTMENU on
        // the test thread.
        PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        return 0;
    }
    return 0;
}

}  // namespace context

TEST_F(MainWindowTest, RightClickOnTheListShowsTheContextMenuInItsCurrentState)
{
    Start({Channel(L"A"), Channel(L"B")});
    for (int selected : {0, 1}) {
        W().Select(selected ? std::vector<int>{0} : std::vector<int>{});
        context::Watch watch = {GetSubMenu(W().Window().ContextMenu(), 0), {}};
        // The popup runs a modal loop on this thread, so a second thread has to read its states
        // and close it.
        HANDLE thread = CreateThread(nullptr, 0, context::CloseMenu, &watch, 0, nullptr);
        SendMessageW(W().Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(W().List()), MAKELPARAM(50, 50));
        // Joining the thread makes watch safe to read; the thread can no longer write to it.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        W().Pump();
        SCOPED_TRACE(selected);
        EXPECT_TRUE(watch.seen.shown);
        EXPECT_EQ(watch.seen.propertiesGrey, selected == 0);
        EXPECT_EQ(watch.seen.saveGrey, selected == 0);
        EXPECT_FALSE(watch.seen.refreshGrey);
    }
    // Elsewhere than on the list there is no menu.
    context::Watch none = {GetSubMenu(W().Window().ContextMenu(), 0), {}};
    // With the toolbar as source, no menu opens, so the call returns without a modal loop and no
    // menu window is found.
    SendMessageW(W().Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(W().Window().Toolbar().Handle()), MAKELPARAM(50, 50));
    HWND menu = nullptr;
    EnumWindows(context::FindMenuWindow, reinterpret_cast<LPARAM>(&menu));
    EXPECT_EQ(menu, nullptr);
    EXPECT_FALSE(none.seen.shown);
}

}  // namespace
