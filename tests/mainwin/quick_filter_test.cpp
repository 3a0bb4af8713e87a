// The quick filter as the user drives it: the pane's controls, the pause
// before a pass, the three find modes, the two column modes and switching
// the filter off and on.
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
#include "tests/support/text.h"
#include "tests/support/window_harness.h"

namespace {

ChannelSpec Channel(const wchar_t* name, const wchar_t* publisher = L"")
{
    ChannelSpec spec;
    spec.name = name;
    spec.publisher = publisher;
    spec.records = L"1";
    // "System": no channel shows the isolation text "Application".
    spec.isolation = L"1";
    return spec;
}

const wchar_t* const kNames[] = {
    L"Application",
    L"Security",
    L"Setup",
    L"Microsoft Windows Error Reporting/Operational",
    L"Microsoft-Windows-Audit/Debug",
    L"Caf\u00e9/Admin",
};

class QuickFilterTest : public ::testing::Test {
protected:
    // The settings file is removed before the window exists, so each test starts from defaults.
    // The destructor removes it again only after the harness is reset, so the window is gone
    // before its file is deleted.
    QuickFilterTest() : folder_(L"quickfilter") { RemoveSettingsFile(); }
    ~QuickFilterTest() override
    {
        // The harness goes first so the window no longer exists when the settings file is removed
        // on the next line.
        harness_.reset();
        RemoveSettingsFile();
    }

    void SetUp() override
    {
        // Every channel starts the same, with one record and the same isolation, so only the
        // fields a test sets differ between rows.
        std::vector<ChannelSpec> channels;
        for (const wchar_t* name : kNames)
            channels.push_back(Channel(name));
        // Only Setup, index 2, gets a publisher. The visible-columns test can find it by that text
        // alone, and only while the publisher column counts.
        channels[2].publisher = L"HiddenPublisher";
        ASSERT_TRUE(UseState(folder_, channels));
        // The state is written before the window is created, so the first pass lists all six
        // channels, as the next assertion requires.
        harness_.reset(new WindowHarness(L"/nosaveload"));
        W().Pump();
        ASSERT_EQ(W().Rows(), 6);
        // Tests send control messages to the pane's window directly rather than through the main
        // window.
        pane_ = W().Window().PaneWindow();
        ASSERT_NE(pane_, nullptr);
    }

    WindowHarness& W() { return *harness_; }
    QuickFilterPane& Pane() { return W().Window().Pane(); }

    // Chooses the entry with value data in a list as the user does.
    void Choose(int control, int value)
    {
        HWND combo = GetDlgItem(pane_, control);
        // Entries are found by their item data, not their position, so a case names a mode by its
        // value. For example, find mode 3 sits at index 2.
        const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            if (static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, i, 0)) == value) {
                SendMessageW(combo, CB_SETCURSEL, i, 0);
                // CB_SETCURSEL does not notify the parent, so the selection-change notification is
                // sent by hand, as a user's click would send it.
                SendMessageW(pane_, WM_COMMAND, MAKEWPARAM(control, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
                return;
            }
        }
        // A value no entry carries fails the test but lets it go on. The list then keeps its
        // previous selection.
        ADD_FAILURE() << "no entry " << value;
    }

    // Setting the edit text raises the edit control's change notification, as typing does. This is
    // what makes a change pending.
    void Type(const wchar_t* text) { SetDlgItemTextW(pane_, IDC_QF_TEXT, text); }

    // The timer tick that comes once the pause is long enough.
    void Pause() { Pane().OnTimerTick(Pane().LastChangeTick() + 501); W().Pump(); }

    // Indices into kNames of the listed channels, ascending.
    std::vector<int> Listed()
    {
        std::vector<int> listed;
        // Each name in the channel-name column maps back to its index in kNames. Sorting
        // afterwards makes the result independent of the list's own sort order.
        for (const std::wstring& name : W().Column(kColChannelName))
            for (int i = 0; i < 6; ++i)
                if (name == kNames[i])
                    listed.push_back(i);
        std::sort(listed.begin(), listed.end());
        return listed;
    }

    // The folder holds the state files the window reads at creation and on refresh.
    TestFolder folder_;
    std::unique_ptr<WindowHarness> harness_;
    HWND pane_ = nullptr;
};

// All six indices. This is the result when the filter matches everything, for example on an empty
// text or a text with an empty token.
const std::vector<int> kAll = {0, 1, 2, 3, 4, 5};

TEST_F(QuickFilterTest, PaneOffersTheFindAndColumnModesWithTheirValues)
{
    HWND find = GetDlgItem(pane_, IDC_QF_FIND_MODE);
    HWND columns = GetDlgItem(pane_, IDC_QF_COLUMNS_MODE);
    // Three find modes and two column modes. The third find entry carries item data 3, and both
    // drop-downs are 350 wide and start on their first entry.
    ASSERT_EQ(SendMessageW(find, CB_GETCOUNT, 0, 0), 3);
    ASSERT_EQ(SendMessageW(columns, CB_GETCOUNT, 0, 0), 2);
    wchar_t text[256];
    SendMessageW(find, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"Find multiple words (space-delimited list)");
    EXPECT_EQ(SendMessageW(find, CB_GETITEMDATA, 2, 0), 3);
    SendMessageW(columns, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"Search only visible columns");
    EXPECT_EQ(SendMessageW(find, CB_GETDROPPEDWIDTH, 0, 0), 350);
    EXPECT_EQ(SendMessageW(columns, CB_GETDROPPEDWIDTH, 0, 0), 350);
    EXPECT_EQ(SendMessageW(find, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageW(columns, CB_GETCURSEL, 0, 0), 0);
}

TEST_F(QuickFilterTest, FindModesMatchTokensAsSpecifiedByTheExamples)
{
    // The filter is switched on first, so each pass after a pause changes what is listed.
    W().Command(IDM_USE_QUICK_FILTER);
    struct Case {
        int findMode;
        const wchar_t* text;
        std::vector<int> listed;
    } cases[] = {
        {1, L"Microsoft Windows", {3}},
        {1, L"microsoft windows", {3}},
        {1, L"Application, Security", {}},
        {1, L"", kAll},
        {2, L"error  audit", kAll},          // the empty token between the spaces
        {2, L"error audit ", {3, 4}},        // one trailing space adds no token
        {2, L"SETUP", {2}},
        {3, L"Application, Security", {0, 1}},
        {3, L"   Setup", {2}},
        {3, L"a,,b", kAll},
        {3, L"Nothing,", {}},                // one trailing comma adds no token
        {1, L"CAF\u00c9", {}},               // accented letters are not folded
        {1, L"caf\u00e9", {5}},
    };
    // Each case shows how the modes split text. Mode 1 takes the whole text as one phrase, so
    // "Application, Security" matches no name. Mode 3 splits at commas and drops leading spaces,
    // giving channels 0 and 1. Mode 2 splits "error audit " at spaces into error and audit, giving
    // channels 3 and 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.text));
        Choose(IDC_QF_FIND_MODE, c.findMode);
        Type(c.text);
        Pause();
        EXPECT_EQ(Listed(), c.listed);
        // After each pass the settings hold the mode and text exactly as chosen and typed.
        EXPECT_EQ(W().Window().Settings().quickFilter.findMode, c.findMode);
        EXPECT_STREQ(W().Window().Settings().quickFilter.text, c.text);
    }
}

TEST_F(QuickFilterTest, NothingHappensUntilThePauseIsLongerThanHalfASecond)
{
    W().Command(IDM_USE_QUICK_FILTER);
    Type(L"Setup");
    EXPECT_TRUE(Pane().IsChangePending());
    // Ticks 100 and 500 ms after the last change are not late enough. The list stays full and the
    // change stays pending until a tick more than 500 ms later.
    Pane().OnTimerTick(Pane().LastChangeTick() + 100);
    Pane().OnTimerTick(Pane().LastChangeTick() + 500);
    W().Pump();
    EXPECT_EQ(Listed(), kAll);
    EXPECT_TRUE(Pane().IsChangePending());
    Pause();
    EXPECT_EQ(Listed(), std::vector<int>{2});
    EXPECT_FALSE(Pane().IsChangePending());
    // The status bar count follows the filtered list: one row, Setup.
    EXPECT_EQ(W().StatusText().substr(0, 9), L"1 item(s)");
}

TEST_F(QuickFilterTest, TheProgramsOwnWritesIntoThePaneAreNoChange)
{
    Pane().params.findMode = 3;
    wcscpy(Pane().params.text, L"Setup");
    // ExchangeData(true) copies params into the controls. Those writes must not count as a user
    // change, or the program would filter its own input.
    Pane().ExchangeData(true);
    EXPECT_FALSE(Pane().IsChangePending());
    EXPECT_EQ(ControlText(pane_, IDC_QF_TEXT), L"Setup");
    // Find mode 3 shows as index 2, matching the item data order checked in the first test.
    EXPECT_EQ(SendMessageW(GetDlgItem(pane_, IDC_QF_FIND_MODE), CB_GETCURSEL, 0, 0), 2);
}

TEST_F(QuickFilterTest, VisibleColumnsModeIgnoresHiddenColumns)
{
    W().Command(IDM_USE_QUICK_FILTER);
    // A column width of zero hides the publisher column without removing it.
    SendMessageW(W().List(), LVM_SETCOLUMNWIDTH, kColPublisher, 0);
    Choose(IDC_QF_COLUMNS_MODE, 2);
    Type(L"HiddenPublisher");
    Pause();
    EXPECT_EQ(Listed(), std::vector<int>{});
    // Switching the column mode alone is enough for the next pause to run a pass. With every
    // column searched, Setup matches by its publisher.
    Choose(IDC_QF_COLUMNS_MODE, 1);
    Pause();
    EXPECT_EQ(Listed(), std::vector<int>{2});
}

TEST_F(QuickFilterTest, SwitchingOffShowsEveryChannelAndOnAgainRecomputes)
{
    W().Command(IDM_USE_QUICK_FILTER);
    Type(L"Security");
    Pause();
    ASSERT_EQ(Listed(), std::vector<int>{1});

    // This key press switches the filter off. Every channel shows again without a pass, and the
    // status bar counts all six.
    W().Key('Q', true);
    EXPECT_EQ(Listed(), kAll);
    EXPECT_EQ(W().StatusText().substr(0, 9), L"6 item(s)");
    // The flags stay as the last pass left them.
    int flagged = 0;
    for (int i = 0; i < W().Window().Channels().ItemCount(); ++i)
        flagged += W().Window().Channels().ChannelAt(i)->hiddenByQuickFilter ? 1 : 0;
    // The Security pass flagged the other five channels. Switching off leaves those flags set and
    // only stops them from hiding rows.
    EXPECT_EQ(flagged, 5);

    // Switching on runs a pass with the text the settings hold.
    wcscpy(W().Window().Settings().quickFilter.text, L"Setup");
    // Switching back on filters by the text held in the settings, not by what the pane showed, so
    // only Setup is listed.
    W().Key('Q', true);
    EXPECT_EQ(Listed(), std::vector<int>{2});
}

TEST_F(QuickFilterTest, RefreshKeepsTheFilterApplied)
{
    W().Command(IDM_USE_QUICK_FILTER);
    Type(L"Set");
    Pause();
    ASSERT_EQ(Listed(), std::vector<int>{2});
    std::vector<ChannelSpec> channels;
    for (const wchar_t* name : kNames)
        channels.push_back(Channel(name));
    // The added seventh channel contains "Set", so it must pass the filter that is already
    // applied.
    channels.push_back(Channel(L"Settings/Operational"));
    ASSERT_TRUE(UseState(folder_, channels));
    // F5 rereads the rewritten state. The list then holds exactly the two names containing "Set",
    // with the new one sorted first.
    W().Key(VK_F5);
    // The new channel passes the filter and takes its place in the sort order.
    EXPECT_EQ(W().Column(kColChannelName), (std::vector<std::wstring>{L"Settings/Operational", L"Setup"}));
}

TEST_F(QuickFilterTest, EnterAndEscapeInThePaneLeaveItOpen)
{
    W().Command(IDM_USE_QUICK_FILTER);
    HWND edit = GetDlgItem(pane_, IDC_QF_TEXT);
    SetFocus(edit);
    // Enter, Escape, IDOK and IDCANCEL would close an ordinary dialog. The pane must stay open and
    // visible after all four.
    W().Key(VK_RETURN);
    W().Key(VK_ESCAPE);
    SendMessageW(pane_, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    SendMessageW(pane_, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    W().Pump();
    EXPECT_TRUE(IsWindow(pane_));
    EXPECT_TRUE(IsWindowVisible(pane_));
}

}  // namespace
