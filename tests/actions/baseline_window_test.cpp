// A baseline in the real main window on the stand-in service: loaded from
// the settings file, its column and coloured cells, the view option that
// keeps only the channels that do not meet it, the Properties window's
// expected values, and applying it to the selection, read back from the
// state file.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "channels/baseline.h"
#include "channels/channel_report.h"
#include "resources/resource.h"
#include "tests/support/dialogs.h"
#include "tests/support/files.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"
#include "tests/support/translation.h"
#include "tests/support/window_harness.h"

namespace {

// Given to Security as its access and repeated word for word as the Security section's Access
// value, so Security meets the baseline on access.
const char kSddl[] = "O:BAG:SYD:(A;;0x7;;;BA)";

// Fields a row leaves out take the row's defaults, which the action tests read back as enabled 1
// and maxSize 1052672. Unlisted/Operational matches no section of kBaseline.
const std::vector<StateRow> kChannels = {
    ChannelRow("Application", {{"type", "0"}, {"maxSize", "20971520"}}),  // 20,480 KB
    ChannelRow("Security", {{"type", "0"}, {"maxSize", "201326592"}, {"retention", "1"}, {"autoBackup", "1"},
                            {"access", kSddl}}),
    ChannelRow("System", {{"type", "0"}, {"maxSize", "33554432"}, {"retention", "1"}}),
    ChannelRow("Microsoft-Alpha/Debug", {{"type", "3"}, {"enabled", "1"}}),
    ChannelRow("Unlisted/Operational"),
};

const char kBaseline[] =
    "; the window test's baseline\r\n"
    "[Application]\r\nMaxSize = >=32768\r\nRetention = overwrite\r\n"
    "[Security]\r\nMaxSize = >=196608\r\nRetention = archive\r\nAccess = O:BAG:SYD:(A;;0x7;;;BA)\r\n"
    "[System]\r\nMaxSize = >=32768\r\nRetention = overwrite\r\n"
    "[Microsoft-Alpha/*]\r\nEnabled = no\r\nMaxSize = 2048\r\n";

class BaselineWindowTest : public ::testing::Test {
protected:
    // The settings file is removed first, so a BaselineFile left by an earlier test is never
    // loaded.
    BaselineWindowTest() : folder_(L"baseline-window") { RemoveSettingsFile(); }
    ~BaselineWindowTest() override
    {
        // The window goes before the settings file is removed, because the tests read BaselineFile
        // back after Close and so closing can write that file.
        harness_.reset();
        RemoveSettingsFile();
    }

    // Callers write BaselineFile before this. The state rows must be in place before the window is
    // created. Pump then runs the queued messages, so the baseline is loaded before the test
    // looks.
    void Start()
    {
        ASSERT_TRUE(UseStateRows(folder_, kChannels));
        harness_.reset(new WindowHarness(L""));
        ASSERT_NE(harness_->Handle(), nullptr);
        harness_->Pump();
    }

    // Always writes ours.ini in the test folder, so each call replaces the previous baseline.
    std::wstring WriteBaseline(const char* text)
    {
        const std::wstring path = folder_.File(L"ours.ini");
        EXPECT_TRUE(WriteFileBytes(path, text));
        return path;
    }

    WindowHarness& W() { return *harness_; }

    // A hidden column reads as width 0, which is how the tests tell whether the baseline column is
    // shown.
    int Width(int column) { return static_cast<int>(SendMessageW(W().List(), LVM_GETCOLUMNWIDTH, column, 0)); }

    // The columns whose cells are drawn in the baseline's colours, in a row.
    std::vector<int> ColouredColumns(const std::wstring& name)
    {
        ChannelReport& report = W().Window().Channels();
        std::vector<int> columns;
        for (int i = 0; i < report.ItemCount(); ++i) {
            if (name != report.ChannelAt(i)->name)
                continue;
            // Columns are tried in ascending order, so each expected list below must follow the
            // column order.
            for (int column = 0; column < kChannelColumnCount; ++column) {
                RowColors colors = {};
                if (report.CellColors(report.ItemAt(i), 0, column, &colors))
                    columns.push_back(column);
            }
        }
        return columns;
    }

    TestFolder folder_;
    std::unique_ptr<WindowHarness> harness_;
};

TEST_F(BaselineWindowTest, ColumnColoursFilterPropertiesAndApply)
{
    const std::wstring path = WriteBaseline(kBaseline);
    WriteSetting(L"BaselineFile", path.c_str());
    Start();
    // The BaselineFile setting alone is enough: the baseline loads at startup, with no menu
    // command.
    ASSERT_NE(W().Window().LoadedBaseline(), nullptr);
    ASSERT_EQ(W().Rows(), 5);
    EXPECT_GT(Width(kColBaseline), 0) << "shown by itself";
    EXPECT_TRUE(W().MenuEnabled(IDM_CLOSE_BASELINE));

    // The column: empty without a section, OK, or the titles that differ.
    const struct {
        const wchar_t* name;
        const wchar_t* cell;
        std::vector<int> coloured;
    } rows[] = {
        {L"Application", L"Maximum Size", {kColMaximumSize, kColBaseline}},
        {L"Security", L"OK", {}},
        {L"System", L"Retention Mode", {kColAutoBackup, kColRetention, kColBaseline}},
        {L"Microsoft-Alpha/Debug", L"Enabled, Maximum Size", {kColEnabled, kColMaximumSize, kColBaseline}},
        {L"Unlisted/Operational", L"", {}},
    };
    // Application misses only the size. System meets the size, but its retention 1 is not
    // overwrite, so both mode columns are coloured. Debug fails two keys, and its cell joins both
    // titles with a comma.
    for (const auto& r : rows) {
        SCOPED_TRACE(ToUtf8(r.name));
        EXPECT_EQ(W().Cell(W().RowOf(r.name), kColBaseline), r.cell);
        EXPECT_EQ(ColouredColumns(r.name), r.coloured);
    }

    // The view option keeps the three that differ.
    W().Command(IDM_SHOW_NOT_MEETING_BASELINE);
    W().Pump();
    EXPECT_TRUE(W().MenuChecked(IDM_SHOW_NOT_MEETING_BASELINE));
    // The row order is not part of the check, so the names are sorted first.
    std::vector<std::wstring> shown = W().Column(kColChannelName);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Application", L"Microsoft-Alpha/Debug", L"System"}));

    // Properties shows what is expected beside what is there.
    W().Select({W().RowOf(L"Application")});
    ChannelReport& report = W().Window().Channels();
    // The item is found by channel name rather than by row. Enabled shows no expectation because
    // the Application section has no Enabled key.
    for (int i = 0; i < report.ItemCount(); ++i) {
        if (std::wstring(report.ChannelAt(i)->name) != L"Application")
            continue;
        EXPECT_EQ(std::wstring(report.PropertyText(report.ItemAt(i), kColMaximumSize, report.WorkBuffer(3))),
                  L"20,480 KB (expected: >= 32,768 KB)");
        EXPECT_EQ(std::wstring(report.PropertyText(report.ItemAt(i), kColRetention, report.WorkBuffer(3))),
                  L"No (expected: No)");
        EXPECT_EQ(std::wstring(report.PropertyText(report.ItemAt(i), kColEnabled, report.WorkBuffer(3))), L"Yes");
    }

    // Apply to two of them: asked first with the counts, then made, the
    // Debug channel disabled before its size changes.
    W().Select({W().RowOf(L"Application"), W().RowOf(L"Microsoft-Alpha/Debug")});
    {
        // The driver answers with IDYES and records each box. Application needs 1 change and Debug
        // needs 2 (Enabled and MaxSize), which gives the 3 in the question.
        DialogDriver driver(IDYES);
        W().Command(IDM_APPLY_BASELINE);
        W().Pump();
        const std::vector<std::wstring> boxes = driver.BoxTexts();
        ASSERT_EQ(boxes.size(), 1u) << "the question, and no error";
        EXPECT_EQ(boxes[0], L"Apply the baseline to 2 channel(s), with 3 change(s)?");
    }
    // 32768 KB is written as 33554432 bytes, and 2048 KB as 2097152.
    EXPECT_EQ(StateField("Application", "maxSize"), "33554432");
    EXPECT_EQ(StateField("Microsoft-Alpha/Debug", "enabled"), "0");
    EXPECT_EQ(StateField("Microsoft-Alpha/Debug", "maxSize"), "2097152");
    EXPECT_EQ(StateField("System", "retention"), "1") << "not selected";
    // The view option is still on, and the two applied channels now meet the baseline, so only
    // System is left.
    shown = W().Column(kColChannelName);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"System"}));

    // Nothing left to do among the selection: said so, nothing asked.
    W().Command(IDM_SHOW_NOT_MEETING_BASELINE);
    W().Pump();
    W().Select({W().RowOf(L"Security")});
    {
        // IDOK, because this box is a notice and not a question.
        DialogDriver driver(IDOK);
        W().Command(IDM_APPLY_BASELINE);
        EXPECT_EQ(driver.BoxTexts(), (std::vector<std::wstring>{L"The selected channels meet the baseline."}));
    }

    // Closed: the column goes, and the settings file forgets it.
    W().Command(IDM_CLOSE_BASELINE);
    EXPECT_EQ(W().Window().LoadedBaseline(), nullptr);
    EXPECT_EQ(Width(kColBaseline), 0);
    EXPECT_FALSE(W().MenuEnabled(IDM_APPLY_BASELINE));
    // The setting is read only after Close, when the window has written its settings.
    W().Close();
    EXPECT_EQ(ReadSetting(L"BaselineFile"), L"");
}

// A required channel the computer lacks has no row: the status bar counts
// them, and a click on the count lists them in a box.
TEST_F(BaselineWindowTest, RequiredChannelsMissingAreCountedAndListedOnAClick)
{
    // Gone-* is a wildcard, and gone-one/operational repeats Gone-One/Operational in other letter
    // case. The expected count of 2 shows that neither adds a required channel.
    const std::string two = std::string(kBaseline) +
                            "[Gone-One/Operational]\r\nEnabled = yes\r\n"
                            "[Gone-*]\r\nEnabled = yes\r\n"
                            "[Gone-Two/Admin]\r\nMaxSize = 4096\r\n"
                            "[gone-one/operational]\r\nMaxSize = 4096\r\n";
    const struct {
        std::string text;
        const wchar_t* status;
        std::vector<std::wstring> box;  // empty: no box
    } cases[] = {
        // The window starts with its first row selected.
        {kBaseline, L"5 item(s), 1 Selected", {}},
        {std::string(kBaseline) + "[Gone-One/Operational]\r\nEnabled = yes\r\n",
         L"5 item(s), 1 required channel missing, 1 Selected",
         {L"The baseline requires these channels, which this computer does not have:\n\nGone-One/Operational"}},
        {two, L"5 item(s), 2 required channels missing, 1 Selected",
         {L"The baseline requires these channels, which this computer does not have:\n\nGone-One/Operational\n"
          L"Gone-Two/Admin"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The previous window is destroyed before its baseline file is overwritten. On the first
        // pass there is none.
        harness_.reset();
        WriteSetting(L"BaselineFile", WriteBaseline(c.text.c_str()).c_str());
        Start();
        ASSERT_NE(W().Window().LoadedBaseline(), nullptr);
        EXPECT_EQ(W().StatusText(0), c.status);
        HWND bar = FindWindowExW(W().Handle(), nullptr, STATUSCLASSNAMEW, nullptr);
        ASSERT_NE(bar, nullptr);
        // A click on part 0 of the status bar, sent straight to the main window as the
        // notification the bar itself would send.
        NMMOUSE click = {};
        click.hdr.hwndFrom = bar;
        click.hdr.idFrom = IDC_STATUS_BAR;
        click.hdr.code = NM_CLICK;
        click.dwItemSpec = 0;
        DialogDriver driver(IDOK);
        SendMessageW(W().Handle(), WM_NOTIFY, IDC_STATUS_BAR, reinterpret_cast<LPARAM>(&click));
        std::vector<std::wstring> boxes = driver.BoxTexts();
        // Box text may break lines with \r\n. Removing every \r lets the expected text use \n
        // alone.
        for (std::wstring& box : boxes)
            box.erase(std::remove(box.begin(), box.end(), L'\r'), box.end());
        EXPECT_EQ(boxes, c.box);
    }
    // Closed: nothing is required any more.
    W().Command(IDM_CLOSE_BASELINE);
    W().Pump();
    EXPECT_EQ(W().StatusText(0), L"5 item(s), 1 Selected");
}

// What Windows does not let be set is left out and said afterwards, and a
// baseline that enables an analytic log says first that its events go.
TEST_F(BaselineWindowTest, ApplyLeavesOutWhatWindowsRefusesAndSaysWhatEnablingDeletes)
{
    // Security is asked to be disabled and the analytic channel to archive. The checks below show
    // both are left out, while enabling the analytic channel is the 1 change asked about.
    const std::wstring path = WriteBaseline("[Security]\r\nEnabled = no\r\n"
                                            "[Microsoft-Beta/Analytic]\r\nEnabled = yes\r\nRetention = archive\r\n");
    WriteSetting(L"BaselineFile", path.c_str());
    // These rows differ from kChannels, so the window is made here instead of through Start.
    ASSERT_TRUE(UseStateRows(folder_, {ChannelRow("Security", {{"type", "0"}}),
                                       ChannelRow("Microsoft-Beta/Analytic",
                                                  {{"type", "2"}, {"enabled", "0"}, {"fileSize", "500000"},
                                                   {"logFilePath", ToUtf8(folder_.File(L"beta.evtx"))}})}));
    harness_.reset(new WindowHarness(L""));
    harness_->Pump();
    W().Select({W().RowOf(L"Security"), W().RowOf(L"Microsoft-Beta/Analytic")});
    // One driver answers both boxes: the question, and the notice after the apply.
    DialogDriver driver(IDYES);
    W().Command(IDM_APPLY_BASELINE);
    W().Pump();
    const std::vector<std::wstring> boxes = driver.BoxTexts();
    ASSERT_EQ(boxes.size(), 2u);
    // rfind from position 0 checks that the box starts with the warning.
    EXPECT_EQ(boxes[0].rfind(L"Windows deletes the events of an analytic or debug log each time it is enabled. "
                             L"Enabling the selected channels deletes the events of 1 log(s).",
                             0),
              0u)
        << ToUtf8(boxes[0]);
    EXPECT_NE(boxes[0].find(L"Apply the baseline to 1 channel(s), with 1 change(s)?"), std::wstring::npos)
        << ToUtf8(boxes[0]);
    EXPECT_EQ(boxes[1].rfind(L"2 channel(s) were left as they are: ", 0), 0u) << ToUtf8(boxes[1]);
    EXPECT_EQ(StateField("Security", "enabled"), "1");
    EXPECT_EQ(StateField("Microsoft-Beta/Analytic", "enabled"), "1");
    EXPECT_EQ(StateField("Microsoft-Beta/Analytic", "autoBackup"), "0");
    // 69632 is also the size ClearChannel cuts a log file to in the action tests.
    EXPECT_EQ(StateField("Microsoft-Beta/Analytic", "fileSize"), "69632") << "enabling deleted its events";
}

TEST_F(BaselineWindowTest, AFileGoneOrBrokenAtTheStartIsOneBoxAndNoBaseline)
{
    const struct {
        std::wstring path;
        const wchar_t* start;  // of the box's text
    } cases[] = {
        {folder_.File(L"gone.ini"), L"gone.ini: Error 2: "},
        {WriteBaseline("[Application]\r\nMaxSize = big\r\n"), L"ours.ini, line 2: Not a valid value for MaxSize"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.path));
        // Each pass starts without a settings file, so nothing from the previous pass's Close
        // carries over.
        RemoveSettingsFile();
        WriteSetting(L"BaselineFile", c.path.c_str());
        DialogDriver driver(IDOK);
        Start();
        const std::vector<std::wstring> boxes = driver.BoxTexts();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(c.start), std::wstring::npos) << ToUtf8(boxes[0]);
        EXPECT_EQ(driver.Seen()[0].caption, L"Error");
        EXPECT_EQ(W().Window().LoadedBaseline(), nullptr);
        EXPECT_EQ(Width(kColBaseline), 0);
        W().Close();
        // A file that failed to load is not kept as the setting.
        EXPECT_EQ(ReadSetting(L"BaselineFile"), L"");
        // Reset here so the next pass creates a new window.
        harness_.reset();
    }
}

// The box's caption comes from the translation like its text.
TEST_F(BaselineWindowTest, TheBoxOfABrokenFileIsCaptionedInGerman)
{
    // The translation stays loaded while german lives, which covers the window's start and its
    // error box.
    const ScopedTranslation german(L"de");
    ASSERT_TRUE(german.Loaded());
    WriteSetting(L"BaselineFile", folder_.File(L"gone.ini").c_str());
    DialogDriver driver(IDOK);
    Start();
    ASSERT_EQ(driver.BoxTexts().size(), 1u);
    EXPECT_EQ(driver.Seen()[0].caption, L"Fehler");
}

}  // namespace
