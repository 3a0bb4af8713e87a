// The main window and its settings file: defaults, a full round trip through
// the real file, "/nosaveload" and the stored window position.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "settings/config_store.h"
#include "tests/support/dialogs.h"
#include "tests/support/state_file.h"
#include "tests/support/window_harness.h"

namespace {

class WindowSettingsTest : public ::testing::Test {
protected:
    // The constructor removes the settings file before any window exists, so a file left over from
    // another test cannot feed values into this one.
    WindowSettingsTest() : folder_(L"winsettings") { RemoveSettingsFile(); }
    ~WindowSettingsTest() override
    {
        // The harness is destroyed before the file is removed, because closing the window can
        // write the file; the reverse order would leave a file for the next test.
        harness_.reset();
        RemoveSettingsFile();
    }

    void SetUp() override
    {
        ChannelSpec one;
        one.name = L"Application";
        one.records = L"3";
        // SetUp installs one channel, Application, with three records, so the window has something
        // to load. ASSERT_TRUE inside SetUp stops the test if that state cannot be written.
        ASSERT_TRUE(UseState(folder_, {one}));
    }

    WindowHarness& Open(const wchar_t* commandLine = L"")
    {
        // Replacing the harness destroys any earlier window first, so that window's settings are
        // written before the new one reads them. The single Pump handles the first load's queued
        // messages before the caller inspects the window.
        harness_.reset(new WindowHarness(commandLine));
        harness_->Pump();
        return *harness_;
    }

    // Destroying the harness closes the window, which is the point where settings are saved unless
    // /nosaveload was given.
    void CloseWindow() { harness_.reset(); }

    TestFolder folder_;
    std::unique_ptr<WindowHarness> harness_;
};

// Returns the item data of the current selection, which is the stored mode value and not the list
// index. With no selection, CB_GETCURSEL gives CB_ERR (-1) and the result is 0.
int ChosenValue(HWND pane, int control)
{
    HWND combo = GetDlgItem(pane, control);
    const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    return index < 0 ? 0 : static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, index, 0));
}

void Choose(HWND pane, int control, int value)
{
    HWND combo = GetDlgItem(pane, control);
    // Selects index value - 1, so it relies on the items being ordered so that data = index + 1;
    // for example, value 3 picks index 2. CB_SETCURSEL sends no notification, so CBN_SELCHANGE is
    // sent by hand for the pane to store the new mode.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(value - 1), 0);
    SendMessageW(pane, WM_COMMAND, MAKEWPARAM(control, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

TEST_F(WindowSettingsTest, NoFileGivesTheDefaults)
{
    WindowHarness& w = Open();
    AppSettings& s = w.Window().Settings();
    EXPECT_EQ(s.showInfoTip, 1);
    EXPECT_EQ(s.useQuickFilter, 0);
    EXPECT_EQ(s.quickFilter.columnsMode, 1);
    EXPECT_EQ(s.quickFilter.findMode, 1);
    EXPECT_EQ(s.mainFont.lfFaceName[0], L'\0');
    EXPECT_TRUE(w.MenuChecked(IDM_SHOW_TOOLTIPS));
    EXPECT_FALSE(w.MenuChecked(IDM_USE_QUICK_FILTER));
    EXPECT_FALSE(IsWindowVisible(w.Window().PaneWindow()));
    EXPECT_EQ(ChosenValue(w.Window().PaneWindow(), IDC_QF_FIND_MODE), 1);
    EXPECT_EQ(ChosenValue(w.Window().PaneWindow(), IDC_QF_COLUMNS_MODE), 1);
    EXPECT_FALSE(SettingsFileExists());  // nothing is written before the end
}

TEST_F(WindowSettingsTest, EveryOptionRoundTripsThroughTheFile)
{
    {
        WindowHarness& w = Open();
        // Each command toggles its option once from the default. Tooltips start on, so they end
        // off; the others end on, as checked after reloading.
        for (int command : {IDM_SHOW_GRID_LINES, IDM_SHOW_TOOLTIPS, IDM_MARK_ODD_EVEN_ROWS, IDM_SHOW_TIME_IN_GMT,
                            IDM_ENCODING_ANSI, IDM_SHOW_ONLY_ENABLED, IDM_HIDE_ZERO_EVENTS, IDM_USE_QUICK_FILTER})
            w.Command(command);
        HWND pane = w.Window().PaneWindow();
        Choose(pane, IDC_QF_FIND_MODE, 3);
        Choose(pane, IDC_QF_COLUMNS_MODE, 2);
        // Typed just before closing: saved although its pause has not run out.
        SetDlgItemTextW(pane, IDC_QF_TEXT, L"a\"b");
        // The font is written straight into the settings so that no font dialog has to be
        // answered.
        wcscpy(w.Window().Settings().mainFont.lfFaceName, L"Courier New");
        w.Window().Settings().mainFont.lfHeight = -17;
        // The position and a column width are changed too, so the window placement and the list
        // columns are saved on close as well.
        SetWindowPos(w.Handle(), nullptr, 50, 60, 700, 500, SWP_NOZORDER);
        SendMessageW(w.List(), LVM_SETCOLUMNWIDTH, kColPublisher, 77);
        CloseWindow();
    }
    ASSERT_TRUE(SettingsFileExists());
    // The raw file keeps the inner quote unescaped inside the outer pair, and ReadSetting below
    // shows that the profile reader strips only that outer pair.
    EXPECT_NE(SettingsFileText().find(L"QuickFilterString=\"a\"b\""), std::wstring::npos);
    EXPECT_EQ(ReadSetting(L"QuickFilterString"), L"a\"b");
    EXPECT_EQ(ReadSetting(L"SaveFileEncoeding"), L"1");
    // Only the length of the encoded font is checked here; its content is proved by the reload
    // below.
    EXPECT_EQ(ReadSetting(L"MainFont").size(), 275u);

    // This second window reads the file written when the first one was destroyed.
    WindowHarness& w = Open();
    AppSettings& s = w.Window().Settings();
    EXPECT_EQ(s.showGridLines, 1);
    EXPECT_EQ(s.showInfoTip, 0);
    EXPECT_EQ(s.markOddEvenRows, 1);
    EXPECT_EQ(s.showTimeInGmt, 1);
    EXPECT_EQ(s.saveFileEncoding, 1);
    EXPECT_EQ(s.showOnlyEnabled, 1);
    EXPECT_EQ(s.hideChannelsZeroEvents, 1);
    EXPECT_EQ(s.useQuickFilter, 1);
    EXPECT_STREQ(s.quickFilter.text, L"a\"b");
    EXPECT_EQ(s.quickFilter.findMode, 3);
    EXPECT_EQ(s.quickFilter.columnsMode, 2);
    EXPECT_STREQ(s.mainFont.lfFaceName, L"Courier New");
    EXPECT_EQ(s.mainFont.lfHeight, -17);
    for (int command : {IDM_SHOW_GRID_LINES, IDM_MARK_ODD_EVEN_ROWS, IDM_SHOW_TIME_IN_GMT, IDM_SHOW_ONLY_ENABLED,
                        IDM_HIDE_ZERO_EVENTS, IDM_USE_QUICK_FILTER})
        EXPECT_TRUE(w.MenuChecked(command)) << command;
    EXPECT_FALSE(w.MenuChecked(IDM_SHOW_TOOLTIPS));
    EXPECT_TRUE(IsItemChecked(w.Window().MainMenu(), IDM_ENCODING_ANSI));

    HWND pane = w.Window().PaneWindow();
    EXPECT_TRUE(IsWindowVisible(pane));
    EXPECT_EQ(ControlText(pane, IDC_QF_TEXT), L"a\"b");
    EXPECT_EQ(ChosenValue(pane, IDC_QF_FIND_MODE), 3);
    EXPECT_EQ(ChosenValue(pane, IDC_QF_COLUMNS_MODE), 2);
    EXPECT_EQ(SendMessageW(w.List(), LVM_GETCOLUMNWIDTH, kColPublisher, 0), 77);

    RECT r;
    GetWindowRect(w.Handle(), &r);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right - r.left, 700);
    EXPECT_EQ(r.bottom - r.top, 500);

    // The saved filter is applied at the first load: no channel matches a"b.
    EXPECT_EQ(w.Rows(), 0);
}

TEST_F(WindowSettingsTest, NoSaveLoadNeitherReadsNorCreatesTheFile)
{
    {
        // The upper-case switch here and the lower-case one below both have to be recognised.
        WindowHarness& w = Open(L"/NOSAVELOAD");
        EXPECT_TRUE(w.Window().NoSaveLoad());
        w.Command(IDM_SHOW_GRID_LINES);
        CloseWindow();
    }
    // Toggling an option under the switch must not create the file on close.
    EXPECT_FALSE(SettingsFileExists());

    // These values are written directly, so the next window can show that it ignores them.
    WriteSetting(L"ShowGridLines", L"1");
    WriteSetting(L"ShowTimeInGMT", L"1");
    {
        WindowHarness& w = Open(L"/nosaveload");
        // The file says 1, but the window holds the default 0, so nothing was read.
        EXPECT_EQ(w.Window().Settings().showGridLines, 0);
        // After two toggles the window's own value is 0, so a save would write 0. The file keeping
        // 1, and having no UseQuickFilter key, shows that nothing was written.
        w.Command(IDM_SHOW_TIME_IN_GMT);
        w.Command(IDM_SHOW_TIME_IN_GMT);
        CloseWindow();
    }
    EXPECT_EQ(ReadSetting(L"ShowTimeInGMT"), L"1");
    EXPECT_EQ(ReadSetting(L"UseQuickFilter"), L"");
}

// Builds a WinPos value from a WINDOWPLACEMENT in which only the length, the show command and the
// normal rectangle are set, passed through EncodeHexBytes into a 200-character buffer.
std::wstring PlacementText(int left, int top, int right, int bottom, int showCmd)
{
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    placement.showCmd = static_cast<UINT>(showCmd);
    placement.rcNormalPosition = {left, top, right, bottom};
    wchar_t text[200];
    EncodeHexBytes(&placement, sizeof(placement), text, 200);
    return text;
}

TEST_F(WindowSettingsTest, StoredPositionIsUsedOnlyWhenPlausible)
{
    // The cases are placed relative to the virtual screen, so the edge checks hold on any monitor
    // layout.
    const RECT screen = VirtualScreenRect();
    // The cases pin each threshold from both sides. Width and height must exceed 20 pixels. The
    // rectangle must reach at least 6 pixels into the left edge and may start at most 10 pixels
    // above the top. Its corner must lie more than 20 pixels inside the right and bottom edges. A
    // show command of 0 is rejected. For example, screen.right - 20 is refused while screen.right
    // - 21 is used.
    struct Case {
        const char* what;
        RECT rect;
        int showCmd;
        bool applied;
    } cases[] = {
        {"20 pixels wide", {333, 222, 353, 500}, 1, false},
        {"21 pixels wide", {333, 222, 354, 500}, 1, true},
        {"20 pixels tall", {333, 222, 700, 242}, 1, false},
        {"left of the screen, reaching in", {screen.left - 300, 222, screen.left + 6, 500}, 1, true},
        {"left of the screen, not reaching in", {screen.left - 300, 222, screen.left + 5, 500}, 1, false},
        {"ten pixels above the top", {333, screen.top - 10, 700, 500}, 1, true},
        {"eleven pixels above the top", {333, screen.top - 11, 700, 500}, 1, false},
        {"at the right edge", {screen.right - 20, 222, screen.right + 300, 500}, 1, false},
        {"just inside the right edge", {screen.right - 21, 222, screen.right + 300, 500}, 1, true},
        {"at the bottom edge", {333, screen.bottom - 20, 700, screen.bottom + 300}, 1, false},
        {"no show command", {333, 222, 700, 500}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSetting(L"WinPos", PlacementText(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, c.showCmd).c_str());
        // Each case gets a fresh window, destroyed before the next, so each one reads only its own
        // WinPos.
        harness_.reset(new WindowHarness(L""));
        RECT r;
        GetWindowRect(harness_->Handle(), &r);
        // Only the top-left corner is compared. A refused placement leaves the window wherever the
        // system puts it, and that spot is taken not to match the stored corner.
        EXPECT_EQ(r.left == c.rect.left && r.top == c.rect.top, c.applied) << r.left << "," << r.top;
        harness_.reset();
        RemoveSettingsFile();
    }
}

// Maximised windows are not shown here: Wine without a window manager
// sometimes loses the X window of a maximised window at destruction.
TEST_F(WindowSettingsTest, StoredMaximisedStateIsTheFirstShowCommand)
{
    for (int showCmd : {SW_SHOWMAXIMIZED, SW_SHOWNORMAL, SW_SHOWMINIMIZED}) {
        WriteSetting(L"WinPos", PlacementText(100, 100, 600, 500, showCmd).c_str());
        // The false argument creates the window without showing it, so only FirstShowCommand is
        // examined.
        harness_.reset(new WindowHarness(L"", false));
        // A stored maximised state is kept, while both normal and minimised map to SW_SHOW, so the
        // window never starts minimised.
        EXPECT_EQ(harness_->Window().FirstShowCommand(), showCmd == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOW);
        harness_.reset();
        RemoveSettingsFile();
    }
}

}  // namespace
