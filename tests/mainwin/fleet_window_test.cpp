// The real main window on a list of several computers of the stand-in: one
// that answers, one that refuses every change, one that is not there. Their
// channels in one list with a Computer column, the computers pane, changes
// made on each row's computer, a computer as the reference of the others,
// and the window's export against the command line's.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/cli/command_line.h"
#include "app/cli/command_request.h"
#include "app/cli/command_runner.h"
#include "app/window/export_commands.h"
#include "app/window/main_window.h"
#include "channels/channel_report.h"
#include "resources/resource.h"
#include "tests/support/dialogs.h"
#include "tests/support/files.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"
#include "tests/support/window_harness.h"
#include "util/errors.h"

namespace {

// The system's own text of an error, as the program shows it.
std::wstring ErrorText(DWORD code)
{
    // FormatErrorOnOneLine fills the buffer of kErrorTextChars. The first test checks that the
    // result starts with "Error 1722: ".
    wchar_t text[kErrorTextChars];
    FormatErrorOnOneLine(code, text, kErrorTextChars);
    return text;
}

// DC01 answers, DC02 refuses changes (denyChanges) and GONE fails its session with 1722. latencyMs
// applies only to DC01 and DC02. DC01 has three channels and DC02 has two. Local-Only names no
// computer, so it is left out of the fleet list. DC02's Application maxSize is smaller than
// DC01's, which the reference test relies on.
std::vector<StateRow> FleetState(const char* latencyMs = "0")
{
    return {
        {{"computer", "DC01"}, {"name", "*"}, {"share", "0"}, {"latencyMs", latencyMs}},
        {{"computer", "DC02"}, {"name", "*"}, {"share", "0"}, {"denyChanges", "1"}, {"latencyMs", latencyMs}},
        {{"computer", "GONE"}, {"name", "*"}, {"sessionError", "1722"}},
        ChannelRow("Application", {{"computer", "DC01"}, {"classic", "1"}, {"maxSize", "20971520"}}),
        ChannelRow("Fleet/Ops", {{"computer", "DC01"}}),
        ChannelRow("Fleet/Audit", {{"computer", "DC01"}, {"enabled", "0"}}),
        ChannelRow("Application", {{"computer", "DC02"}, {"classic", "1"}, {"maxSize", "1052672"}}),
        ChannelRow("Fleet/Ops", {{"computer", "DC02"}}),
        ChannelRow("Local-Only", {}),
    };
}

class FleetWindowTest : public ::testing::Test {
protected:
    FleetWindowTest() : folder_(L"fleet-window") {}

    // The settings file is removed and the state is written before the harness starts, so the
    // window reads this state and no leftover layout.
    void SetUp() override
    {
        RemoveSettingsFile();
        ASSERT_TRUE(UseStateRows(folder_, FleetState()));
        harness_.reset(new WindowHarness(L"/nosaveload"));
        W().Pump();
    }

    void TearDown() override
    {
        // Close is called only when a harness exists. The settings file is removed afterwards so
        // the next test starts without one.
        if (harness_)
            harness_->Close();
        RemoveSettingsFile();
    }

    WindowHarness& W() { return *harness_; }

    void UseFleet(std::vector<const wchar_t*> names = {L"DC01", L"DC02", L"GONE"})
    {
        StringList list;
        for (const wchar_t* name : names)
            list.Add(name);
        W().Window().UseComputers(list, nullptr);
        // Pump lets the reads started by UseComputers finish before the test looks at the list or
        // the pane.
        W().Pump();
    }

    // The pane's rows as "NAME|STATE|CHANNELS", in its order.
    std::vector<std::wstring> PaneRows()
    {
        HWND pane = W().Window().Computers().Handle();
        std::vector<std::wstring> rows;
        const int count = ListView_GetItemCount(pane);
        for (int row = 0; row < count; ++row) {
            // Text longer than a buffer (256, 512 or 32 characters) comes back cut short.
            wchar_t name[256] = {}, state[512] = {}, channels[32] = {};
            ListView_GetItemText(pane, row, kPaneName, name, 256);
            ListView_GetItemText(pane, row, kPaneState, state, 512);
            ListView_GetItemText(pane, row, kPaneChannels, channels, 32);
            rows.push_back(std::wstring(name) + L"|" + state + L"|" + channels);
        }
        return rows;
    }

    void PickInPane(const std::vector<int>& rows)
    {
        HWND pane = W().Window().Computers().Handle();
        // Index -1 clears the selection of every row first, so the picked rows replace the
        // previous pick. An empty vector leaves nothing picked.
        ListView_SetItemState(pane, -1, 0, LVIS_SELECTED);
        for (int row : rows)
            ListView_SetItemState(pane, row, LVIS_SELECTED, LVIS_SELECTED);
        W().Pump();
    }

    // Rows as "COMPUTER CHANNEL", sorted.
    std::vector<std::wstring> Listed()
    {
        std::vector<std::wstring> rows;
        for (int row = 0; row < W().Rows(); ++row)
            rows.push_back(W().Cell(row, kColComputer) + L" " + W().Cell(row, kColChannelName));
        // The rows are sorted so the comparison does not depend on the list's sort order.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    int RowOf(const std::wstring& computer, const std::wstring& channel)
    {
        for (int row = 0; row < W().Rows(); ++row)
            if (W().Cell(row, kColComputer) == computer && W().Cell(row, kColChannelName) == channel)
                return row;
        // -1 when no row matches; callers assert before using the result.
        return -1;
    }

    TestFolder folder_;
    std::unique_ptr<WindowHarness> harness_;
};

TEST_F(FleetWindowTest, EveryComputerIsReadIntoOneListAndThePaneSaysHowEachWent)
{
    UseFleet();
    EXPECT_EQ(Listed(), (std::vector<std::wstring>{L"DC01 Application", L"DC01 Fleet/Audit", L"DC01 Fleet/Ops",
                                                   L"DC02 Application", L"DC02 Fleet/Ops"}));
    // GONE's state is the system's text for 1722 and its channel count is empty. The counts 3 and
    // 2 follow from FleetState.
    EXPECT_EQ(PaneRows(), (std::vector<std::wstring>{L"DC01|read|3", L"DC02|read|2", L"GONE|" + ErrorText(1722) + L"|"}));
    EXPECT_EQ(ErrorText(1722).substr(0, 12), L"Error 1722: ");
    EXPECT_EQ(W().StatusText(), L"3 computers, 2 read, 1 failed; 5 item(s), 1 Selected") << "the first row, as a first load selects it";
    // The Computer column comes first.
    int order[kComputerReportColumnCount] = {};
    // order[0] holds the index of the column shown first.
    ASSERT_TRUE(ListView_GetColumnOrderArray(W().List(), kComputerReportColumnCount, order));
    EXPECT_EQ(order[0], kColComputer);
    EXPECT_TRUE(IsWindowVisible(W().Window().Computers().Handle()));
    EXPECT_TRUE(W().MenuChecked(IDM_SHOW_COMPUTERS_PANE));
}

TEST_F(FleetWindowTest, ComputersPickedInThePaneNarrowTheList)
{
    UseFleet();
    struct Case {
        std::vector<int> picked;
        size_t rows;
    };
    // Picking DC02 gives 2 rows, DC01 gives 3, both give 5, and GONE gives 0 because it has no
    // channels. Picking nothing gives all 5, so an empty pick does not narrow the list.
    const Case cases[] = {{{1}, 2}, {{0}, 3}, {{0, 1}, 5}, {{2}, 0}, {{}, 5}};
    for (const Case& c : cases) {
        PickInPane(c.picked);
        EXPECT_EQ(static_cast<size_t>(W().Rows()), c.rows) << c.picked.size() << " picked";
    }
}

TEST_F(FleetWindowTest, DisableActsOnEachRowsComputerAndNamesTheFailuresByComputer)
{
    UseFleet();
    const int first = RowOf(L"DC01", L"Fleet/Ops");
    const int second = RowOf(L"DC02", L"Fleet/Ops");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    W().Select({first, second});
    // The driver is made before the command so it can answer the command's dialogs with IDOK. The
    // texts of the boxes it saw are read afterwards.
    DialogDriver driver(IDOK);
    W().Command(IDM_DISABLE_CHANNELS);
    W().Pump();
    EXPECT_EQ(StateField("Fleet/Ops", "enabled", "DC01"), "0");
    EXPECT_EQ(StateField("Fleet/Ops", "enabled", "DC02"), "1") << "DC02 refuses every change";
    EXPECT_EQ(StateField("Fleet/Audit", "enabled", "DC01"), "0") << "untouched";
    EXPECT_EQ(W().Cell(RowOf(L"DC01", L"Fleet/Ops"), kColEnabled), L"No") << "read again after the change";
    const std::vector<std::wstring> boxes = driver.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    // The one box groups the failures by computer: DC02, one channel, access denied.
    EXPECT_EQ(boxes[0], L"DC02: 1 channel: " + ErrorText(ERROR_ACCESS_DENIED));
}

TEST_F(FleetWindowTest, AComputerAsReferenceShowsHowTheOthersDiffer)
{
    UseFleet();
    // DC01 is picked first, so the pane's command makes DC01 the reference.
    PickInPane({0});
    // The pane's command, as its menu gives it.
    SendMessageW(W().Handle(), WM_COMMAND, MAKEWPARAM(IDM_USE_AS_REFERENCE, 0), 0);
    W().Pump();
    wchar_t title[512] = {};
    GetWindowTextW(W().Handle(), title, 512);
    EXPECT_NE(std::wstring(title).find(L"Reference: DC01"), std::wstring::npos) << ToUtf8(title);
    // Clearing the pick lists every computer's rows again, so DC02's row can be found.
    PickInPane({});
    const int dc02 = RowOf(L"DC02", L"Application");
    ASSERT_GE(dc02, 0);
    EXPECT_NE(W().Cell(dc02, kColBaseline), L"") << "DC02's Application is smaller than DC01's";
    // Rows of the reference computer itself show the same baseline cell as each other.
    EXPECT_EQ(W().Cell(RowOf(L"DC01", L"Application"), kColBaseline), W().Cell(RowOf(L"DC01", L"Fleet/Ops"), kColBaseline));
    W().Command(IDM_CLOSE_BASELINE);
    GetWindowTextW(W().Handle(), title, 512);
    EXPECT_EQ(std::wstring(title).find(L"Reference"), std::wstring::npos);
}

TEST_F(FleetWindowTest, TheWindowsExportIsTheCommandLinesByteForByte)
{
    UseFleet();
    const std::wstring list = folder_.File(L"computers.txt");
    // The computer list for /computers holds the same three names, one per CRLF-ended line.
    WriteFileBytes(list, "DC01\r\nDC02\r\nGONE\r\n");
    const std::wstring fromWindow = folder_.File(L"window.csv");
    const std::wstring fromCommandLine = folder_.File(L"command.csv");
    ASSERT_TRUE(ExportToFile(W().Window().ChannelList(), W().Handle(), fromWindow.c_str(), kFormatCommaDelimited,
                             false, false, 0));
    CommandLine commandLine;
    commandLine.Parse((L"/scomma \"" + fromCommandLine + L"\" /computers \"" + list + L"\" /nosaveload").c_str());
    CommandRequest request;
    ASSERT_TRUE(ParseCommandRequest(commandLine, &request));
    // Exit code 3 because GONE cannot be read, while the others are still written.
    EXPECT_EQ(RunCommandRequest(request), 3) << "GONE is not read";
    const std::string window = ReadFileBytes(fromWindow);
    // Fleet rows must be present first, so that two empty or header-only files cannot pass the
    // byte comparison.
    EXPECT_NE(window.find("DC02,Fleet/Ops"), std::string::npos) << window;
    EXPECT_EQ(window, ReadFileBytes(fromCommandLine));
}

TEST_F(FleetWindowTest, EscStopsTheReadingAfterTheComputersInFlight)
{
    // The state is rewritten with a 40 ms latency, and parallelReads 1 makes the computers read
    // one at a time. Together they keep a read in flight long enough to cancel.
    ASSERT_TRUE(UseStateRows(folder_, FleetState("40")));
    W().Window().Settings().parallelReads = 1;
    StringList list;
    list.Add(L"DC01");
    list.Add(L"DC02");
    W().Window().UseComputers(list, nullptr);
    // PumpQueued handles only what is already queued, so the fleet reading is still running;
    // Fleeting confirms this before Cancel.
    W().PumpQueued();
    ASSERT_TRUE(W().Window().Work().Fleeting());
    W().Window().Work().Cancel();
    W().Pump();
    const std::vector<std::wstring> rows = PaneRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], L"DC01|read|3") << "in flight when Esc came";
    EXPECT_EQ(rows[1].substr(0, 5), L"DC02|") << ToUtf8(rows[1]);
    EXPECT_NE(rows[1], L"DC02|read|2");
    // Three rows: only DC01's channels, the computer that was in flight when the cancel came.
    EXPECT_EQ(W().Rows(), 3);
}

}  // namespace
