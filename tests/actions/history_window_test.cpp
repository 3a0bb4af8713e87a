// How far back each log reaches, through the real main window on the
// stand-in service: the History and Fill columns, the marked rows of the
// logs at risk and their count, the view filter, and the warning span.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "channels/channel_report.h"
#include "resources/resource.h"
#include "tests/support/dialogs.h"
#include "tests/support/files.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"
#include "tests/support/window_harness.h"

namespace {

using Names = std::vector<std::wstring>;

// A maximum of 1,000,000 bytes each; the newest event at 12:00 UTC.
StateRow Log(const char* name, const char* retention, const char* autoBackup, const char* fileSize,
             const char* oldestTime)
{
    return {{"name", name},         {"retention", retention},   {"autoBackup", autoBackup},
            {"maxSize", "1000000"}, {"fileSize", fileSize},     {"records", "10"},
            {"oldestTime", oldestTime}, {"newestTime", "2026-12-14T12:00:00Z"}};
}

class HistoryWindowTest : public ::testing::Test {
protected:
    HistoryWindowTest() : folder_(L"history-window") { RemoveSettingsFile(); }
    ~HistoryWindowTest() override
    {
        harness_.reset();
        RemoveSettingsFile();
    }

    // alsoShown: further columns shown, 90 pixels wide.
    void Start(bool showHistory, const std::vector<int>& alsoShown = {})
    {
        std::vector<StateRow> rows = {
            Log("Application", "0", "0", "1000000", "2026-12-12T12:00:00Z"),  // 2 days, overwrites
            Log("Security", "1", "0", "990000", "2026-12-01T12:00:00Z"),      // full and kept: discards
            Log("Setup", "0", "0", "500000", "2026-12-13T12:00:00Z"),         // half full
            Log("System", "0", "0", "1000000", "2026-11-14T12:00:00Z"),       // 30 days
        };
        for (StateRow& row : rows)
            row["logFilePath"] = ToUtf8(folder_.File(FromUtf8(row["name"]) + L".evtx"));
        ASSERT_TRUE(UseStateRows(folder_, rows));
        // Channel Name, then History and Fill when shown.
        std::vector<std::pair<int, int>> layout;
        for (int column = 0; column < kChannelColumnCount; ++column)
            layout.push_back({0, column});
        layout[kColChannelName].first = 160;
        if (showHistory) {
            layout[kColHistory].first = 90;
            layout[kColFill].first = 60;
        }
        for (int column : alsoShown)
            layout[column].first = 90;
        WriteSetting(L"Columns", ColumnsValue(layout).c_str());
        WriteSetting(L"Sort", L"0");
        harness_.reset(new WindowHarness(L""));
        ASSERT_NE(harness_->Handle(), nullptr);
        harness_->Pump();
    }

    WindowHarness& W() { return *harness_; }

    // The colour of the channel name cell's background, right of its text.
    COLORREF NameCellColour(int row) { return CellColour(row, kColChannelName, 150); }

    // The background of a cell, x pixels into it.
    COLORREF CellColour(int row, int column, int x)
    {
        RECT cell = {};
        cell.top = column;
        cell.left = LVIR_BOUNDS;
        SendMessageW(W().List(), LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell));
        RedrawWindow(W().List(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
        HDC dc = GetDC(W().List());
        const COLORREF colour = GetPixel(dc, cell.left + x, (cell.top + cell.bottom) / 2);
        ReleaseDC(W().List(), dc);
        return colour;
    }

    TestFolder folder_;
    std::unique_ptr<WindowHarness> harness_;
};

TEST_F(HistoryWindowTest, RowsAtRiskAreMarkedCountedAndFiltered)
{
    Start(true);
    ASSERT_EQ(W().Column(kColChannelName), (Names{L"Application", L"Security", L"Setup", L"System"}));
    EXPECT_EQ(W().Column(kColHistory), (Names{L"2 d 00:00", L"13 d 00:00", L"1 d 00:00", L"30 d 00:00"}));
    EXPECT_EQ(W().Column(kColFill), (Names{L"100 %", L"99 %", L"50 %", L"100 %"}));
    W().Select({});
    EXPECT_EQ(W().StatusText(), L"4 item(s), 2 at risk");

    const COLORREF plain = NameCellColour(2);
    EXPECT_EQ(NameCellColour(0), kAtRiskBack);
    EXPECT_EQ(NameCellColour(1), kAtRiskBack);
    EXPECT_NE(plain, kAtRiskBack);
    EXPECT_EQ(NameCellColour(3), plain);
    // Selected, a row at risk takes the selection's colours like any other.
    W().Select({0});
    W().Pump();
    EXPECT_NE(NameCellColour(0), kAtRiskBack);
    EXPECT_EQ(W().StatusText(), L"4 item(s), 2 at risk, 1 Selected");

    W().Command(IDM_SHOW_ONLY_AT_RISK);
    W().Settle();
    EXPECT_TRUE(W().MenuChecked(IDM_SHOW_ONLY_AT_RISK));
    EXPECT_EQ(W().Column(kColChannelName), (Names{L"Application", L"Security"}));
    W().Command(IDM_SHOW_ONLY_AT_RISK);
    W().Settle();
    EXPECT_FALSE(W().MenuChecked(IDM_SHOW_ONLY_AT_RISK));
    EXPECT_EQ(W().Rows(), 4);
}

TEST_F(HistoryWindowTest, TheWarningSpanDecidesWhichCircularLogsAreAtRisk)
{
    // Hidden columns: only the full circular logs have their times read.
    Start(false);
    W().Select({});
    EXPECT_EQ(W().StatusText(), L"4 item(s), 2 at risk");
    ChannelReport& channels = W().Window().Channels();
    int withTimes = 0;
    for (int i = 0; i < channels.ItemCount(); ++i)
        withTimes += channels.ChannelAt(i)->historyPresent;
    EXPECT_EQ(withTimes, 2) << "Application and System";

    // A span of 31 days takes in System's 30; 0 leaves only the kept log.
    const struct {
        const wchar_t* days;
        const wchar_t* status;
    } spans[] = {{L"31", L"4 item(s), 3 at risk"}, {L"0", L"4 item(s), 1 at risk"}, {L"7", L"4 item(s), 2 at risk"}};
    for (const auto& span : spans) {
        std::wstring shown;
        DialogDriver driver([&](HWND d, int visit) {
            if (visit != 0 || !HasControl(d, IDC_WARN_DAYS))
                return;
            shown = ControlText(d, IDC_WARN_DAYS);
            SetControlText(d, IDC_WARN_DAYS, span.days);
            ClickButton(d, IDOK);
        });
        W().Command(IDM_WARN_SPAN);
        W().Settle();
        EXPECT_FALSE(shown.empty());
        EXPECT_EQ(W().StatusText(), span.status) << ToUtf8(span.days);
    }
    W().Close();
    EXPECT_EQ(ReadSetting(L"WarnHistoryDays"), L"7");
}

TEST_F(HistoryWindowTest, SizeNeededFollowsTheKeepSpanAndWarns)
{
    Start(false, {kColGrowthPerDay, kColSizeNeeded});
    // The columns read the times of every log, as History does.
    EXPECT_EQ(W().Column(kColGrowthPerDay), (Names{L"488 KB", L"74 KB", L"488 KB", L"33 KB"}));
    EXPECT_EQ(W().Column(kColSizeNeeded), (Names{L"4,288 KB", L"1,024 KB", L"4,288 KB", L"1,024 KB"}));
    // Setup is not at risk, but its 976 KB cannot keep 7 days: that cell warns.
    W().Select({});
    W().Pump();
    EXPECT_NE(NameCellColour(2), kAtRiskBack);
    EXPECT_EQ(CellColour(2, kColSizeNeeded, 3), kAtRiskBack);

    std::wstring caption;
    DialogDriver driver([&](HWND d, int visit) {
        if (visit != 0 || !HasControl(d, IDC_WARN_DAYS))
            return;
        caption = WindowText(d);
        SetControlText(d, IDC_WARN_DAYS, L"31");
        ClickButton(d, IDOK);
    });
    W().Command(IDM_WARN_SPAN);
    W().Settle();
    EXPECT_EQ(caption, L"Keep at Least");
    EXPECT_EQ(W().Column(kColSizeNeeded), (Names{L"18,944 KB", L"2,944 KB", L"18,944 KB", L"1,280 KB"}));
}

TEST_F(HistoryWindowTest, ShowingAHistoryColumnReadsTheTimesOfEveryLog)
{
    Start(false);
    EXPECT_EQ(W().Column(kColHistory), (Names{L"2 d 00:00", L"", L"", L"30 d 00:00"}));
    DialogDriver driver(ActOn(L"Column Settings", [](HWND d) {
        HWND list = GetDlgItem(d, IDC_COLS_LIST);
        // The dialog lists the columns in display order, which is column order here.
        ListView_SetCheckState(list, kColHistory, TRUE);
        ClickButton(d, IDOK);
    }));
    W().Command(IDM_CHOOSE_COLUMNS);
    W().Settle();
    EXPECT_EQ(W().Column(kColHistory), (Names{L"2 d 00:00", L"13 d 00:00", L"1 d 00:00", L"30 d 00:00"}));
}

}  // namespace
