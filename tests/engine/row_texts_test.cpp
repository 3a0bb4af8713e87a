// A row's texts live in its report's text pool: they must survive every way
// records travel (a scan handed over from another thread, a merge into the
// items, a full reload, the rows copied into a report of several computers)
// and never point into storage that another scan reuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/channel_report.h"
#include "channels/channel_scan.h"
#include "channels/computer_report.h"
#include "channels/event_log_session.h"
#include "channels/fleet_list.h"
#include "settings/app_settings.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"

namespace {

// Builds a spec with only the three texts that the row checks compare; every other field keeps
// ChannelSpec's default.
ChannelSpec Channel(const wchar_t* name, const wchar_t* publisher, const wchar_t* logFile)
{
    ChannelSpec spec;
    spec.name = name;
    spec.publisher = publisher;
    spec.logFilePath = logFile;
    return spec;
}

class RowTextsTest : public ::testing::Test {
protected:
    RowTextsTest() : folder_(L"rowtexts") { report_.Init(); }

    // A failed ASSERT here returns only from this helper; the test that called it goes on.
    void UseChannels(const std::vector<ChannelSpec>& rows) { ASSERT_TRUE(UseState(folder_, rows)); }

    // The wstring is built before buffer goes out of scope. This matters when CellText returns
    // buffer itself rather than a stored text.
    std::wstring Cell(ReportModel& report, int index, int column)
    {
        wchar_t buffer[kReportTextChars];
        return report.CellText(report.ItemAt(index), column, buffer);
    }

    // Name, publisher and full path of every item, as the cells show them.
    std::vector<std::wstring> Rows(ReportModel& report)
    {
        // Each row reads like Alpha|Pub-A|C:\Logs\Alpha.evtx, so one vector comparison checks both
        // the order and the texts.
        std::vector<std::wstring> rows;
        for (int i = 0; i < report.ItemCount(); ++i)
            rows.push_back(Cell(report, i, kColChannelName) + L"|" + Cell(report, i, kColPublisher) + L"|" +
                           Cell(report, i, kColFullPath));
        return rows;
    }

    AppSettings settings_;
    TestFolder folder_;
    ChannelReport report_{&settings_};
    EventLogSession session_;
};

TEST_F(RowTextsTest, ARescanKeepsUnchangedTextsAndTakesChangedOnes)
{
    UseChannels({Channel(L"Alpha", L"Pub-A", L"C:\\Logs\\Alpha.evtx"),
                 Channel(L"Beta", L"Pub-B", L"C:\\Logs\\Beta.evtx")});
    report_.ScanChannels(session_);
    ASSERT_EQ(report_.ItemCount(), 2);
    // The name is kept as a pointer. EXPECT_EQ on two wchar_t pointers compares addresses, not
    // texts, so the check below sees whether the name was stored again.
    const wchar_t* alphaName = report_.ChannelAt(0)->name;

    // Alpha's publisher and Beta's path change, and Gamma arrives with the same publisher as
    // Alpha's new one.
    UseChannels({Channel(L"Alpha", L"Pub-A2", L"C:\\Logs\\Alpha.evtx"),
                 Channel(L"Beta", L"Pub-B", L"C:\\Logs\\Other\\Beta.evtx"),
                 Channel(L"Gamma", L"Pub-A2", L"C:\\Logs\\Gamma.evtx")});
    report_.ScanChannels(session_);
    // A second scan reads into the same buffers: a text left pointing there
    // would now show the last channel read.
    report_.ScanChannels(session_);
    EXPECT_EQ(Rows(report_), (std::vector<std::wstring>{L"Alpha|Pub-A2|C:\\Logs\\Alpha.evtx",
                                                         L"Beta|Pub-B|C:\\Logs\\Other\\Beta.evtx",
                                                         L"Gamma|Pub-A2|C:\\Logs\\Gamma.evtx"}));
    EXPECT_EQ(report_.ChannelAt(0)->name, alphaName) << "an unchanged text is not stored again";
    EXPECT_EQ(report_.ChannelAt(0)->publisher, report_.ChannelAt(2)->publisher) << "publishers are kept once";
}

TEST_F(RowTextsTest, AMergedScanLeavesNoTextInTheScanResult)
{
    UseChannels({Channel(L"Alpha", L"Pub-A", L"C:\\Logs\\Alpha.evtx"),
                 Channel(L"Beta", L"Pub-B", L"C:\\Logs\\Beta.evtx")});
    {
        // The first load: the report takes the records and their texts over.
        ChannelScanResult first;
        // When the block ends, first is destroyed, so any text still pointing into it would read
        // freed storage in the later checks.
        first.error = ReadChannels(session_, first);
        report_.MergeScan(first);
    }
    UseChannels({Channel(L"Alpha", L"Pub-A", L"C:\\Logs\\Alpha.evtx"),
                 Channel(L"Beta", L"Pub-B2", L"C:\\Logs\\Beta.evtx"),
                 Channel(L"Gamma", L"Pub-C", L"C:\\Logs\\Gamma.evtx")});
    {
        ChannelScanResult second;
        second.error = ReadChannels(session_, second);
        report_.MergeScan(second);
        ASSERT_EQ(report_.ItemCount(), 3);
        for (int i = 0; i < report_.ItemCount(); ++i) {
            const ChannelRecord& item = *report_.ChannelAt(i);
            // These are pointer comparisons again: no item's name, publisher or path may share an
            // address with any record of the scan, across all 3 × 3 pairs.
            for (int j = 0; j < second.Count(); ++j) {
                const ChannelRecord& read = *second.ChannelAt(j);
                EXPECT_NE(item.name, read.name) << i;
                EXPECT_NE(item.publisher, read.publisher) << i;
                EXPECT_NE(item.logFilePath, read.logFilePath) << i;
            }
        }
    }
    // This is read after second is destroyed, so the texts must live in the report's own pool.
    EXPECT_EQ(Rows(report_), (std::vector<std::wstring>{L"Alpha|Pub-A|C:\\Logs\\Alpha.evtx",
                                                         L"Beta|Pub-B2|C:\\Logs\\Beta.evtx",
                                                         L"Gamma|Pub-C|C:\\Logs\\Gamma.evtx"}));
}

TEST_F(RowTextsTest, AFullReloadDropsTheOldTextsAndReadsThemAgain)
{
    UseChannels({Channel(L"Alpha", L"Pub-A", L"C:\\Logs\\Alpha.evtx")});
    report_.ScanChannels(session_);
    // CharsUsed counts the pool's used characters. ClearItems must empty the pool along with the
    // items.
    ASSERT_GT(report_.Texts().CharsUsed(), 0);
    report_.ClearItems();
    EXPECT_EQ(report_.Texts().CharsUsed(), 0);

    UseChannels({Channel(L"Beta", L"Pub-B", L"C:\\Logs\\Beta.evtx")});
    ChannelScanResult scan;
    scan.error = ReadChannels(session_, scan);
    report_.MergeScan(scan);
    EXPECT_EQ(Rows(report_), (std::vector<std::wstring>{L"Beta|Pub-B|C:\\Logs\\Beta.evtx"}));
}

TEST_F(RowTextsTest, RowsOfSeveralComputersKeepTheirTextsWhenTheListIsReadAgain)
{
    // A second report collects the rows of several computers. report_ is the single-computer
    // source, cleared and read again for each computer.
    ComputerChannelReport combined(&settings_);
    ASSERT_TRUE(combined.Init());
    UseChannels({Channel(L"Alpha", L"Pub-A", L"C:\\Logs\\Alpha.evtx"),
                 Channel(L"Beta", L"Pub-B", L"C:\\Logs\\Beta.evtx")});
    report_.ScanChannels(session_);
    std::wstring first = L"FIRST";
    ASSERT_TRUE(combined.AddChannels(report_, first.c_str()));
    // If the combined report kept the caller's pointer instead of its own copy, changing the
    // caller's string here would make the computer column show WRONG.
    first = L"WRONG";

    // As the command line reads the next computer into the same list.
    UseChannels({Channel(L"Gamma", L"Pub-C", L"C:\\Logs\\Gamma.evtx")});
    report_.ClearItems();
    report_.ScanChannels(session_);
    ASSERT_TRUE(combined.AddChannels(report_, L"SECOND"));
    // Clearing the source empties its pool, so the rows copied earlier must hold their texts in
    // the combined report's own storage.
    report_.ClearItems();

    ASSERT_EQ(combined.ItemCount(), 3);
    EXPECT_EQ(Rows(combined), (std::vector<std::wstring>{L"Alpha|Pub-A|C:\\Logs\\Alpha.evtx",
                                                          L"Beta|Pub-B|C:\\Logs\\Beta.evtx",
                                                          L"Gamma|Pub-C|C:\\Logs\\Gamma.evtx"}));
    EXPECT_EQ(Cell(combined, 0, kColComputer), L"FIRST");
    EXPECT_EQ(Cell(combined, 1, kColComputer), L"FIRST");
    EXPECT_EQ(Cell(combined, 2, kColComputer), L"SECOND");
}

TEST_F(RowTextsTest, SortingMovesEachRowsTextsWithIt)
{
    UseChannels({Channel(L"Charlie", L"Pub-C", L"C:\\Logs\\C.evtx"), Channel(L"Alpha", L"Pub-A", L"C:\\Logs\\A.evtx"),
                 Channel(L"Bravo", L"Pub-B", L"C:\\Logs\\B.evtx")});
    report_.ScanChannels(session_);
    // The scan gives Charlie, Alpha, Bravo. After sorting by name, each publisher and path must
    // still sit beside its own name.
    report_.SortItemsForExport();
    EXPECT_EQ(Rows(report_), (std::vector<std::wstring>{L"Alpha|Pub-A|C:\\Logs\\A.evtx", L"Bravo|Pub-B|C:\\Logs\\B.evtx",
                                                         L"Charlie|Pub-C|C:\\Logs\\C.evtx"}));
}

}  // namespace

TEST_F(RowTextsTest, AComputerReadAgainKeepsItsRowsAndLeavesTheOtherComputersAlone)
{
    ComputerChannelReport fleet(&settings_);
    ASSERT_TRUE(fleet.Init());
    FleetList computers(fleet);
    StringList names;
    names.Add(L"FIRST");
    names.Add(L"SECOND");
    // Computer names match without regard to case, so first is the same as FIRST, and Count stays
    // 2.
    names.Add(L"first");  // the same computer again
    ASSERT_TRUE(computers.Reset(names));
    ASSERT_EQ(computers.Count(), 2);

    // An ASSERT inside the lambda returns only from the lambda. Merge takes the computer's index
    // in the list: 0 for FIRST and 1 for SECOND.
    const auto read = [&](int computer, const std::vector<ChannelSpec>& rows) {
        UseChannels(rows);
        ChannelScanResult scan;
        scan.error = ReadChannels(session_, scan);
        ASSERT_TRUE(computers.Merge(computer, scan));
    };
    read(0, {Channel(L"Alpha", L"Pub-A", L"C:\\Logs\\Alpha.evtx"), Channel(L"Beta", L"Pub-B", L"C:\\Logs\\Beta.evtx")});
    read(1, {Channel(L"Alpha", L"Pub-X", L"C:\\Logs\\Alpha.evtx")});
    // SECOND's Alpha is its own item, at index 2, even though FIRST has a channel of the same
    // name: items are kept per computer.
    ASSERT_EQ(fleet.ItemCount(), 3);
    const int secondsAlpha = 2;
    EXPECT_EQ(Cell(fleet, secondsAlpha, kColComputer), L"SECOND");

    // FIRST again: Alpha changed, Beta gone, Gamma new. Alpha keeps its
    // item (and with it a row's selection), SECOND's rows are untouched.
    read(0, {Channel(L"Alpha", L"Pub-A2", L"C:\\Logs\\Alpha.evtx"), Channel(L"Gamma", L"Pub-C", L"C:\\Logs\\Gamma.evtx")});
    // Gamma is appended as item 3 and Beta stays in its slot, so 3 + 1 = 4 items.
    ASSERT_EQ(fleet.ItemCount(), 4);
    EXPECT_EQ(Rows(fleet), (std::vector<std::wstring>{L"Alpha|Pub-A2|C:\\Logs\\Alpha.evtx",
                                                       L"Beta|Pub-B|C:\\Logs\\Beta.evtx",
                                                       L"Alpha|Pub-X|C:\\Logs\\Alpha.evtx",
                                                       L"Gamma|Pub-C|C:\\Logs\\Gamma.evtx"}));
    EXPECT_FALSE(fleet.ItemAt(0)->IsVanished());
    EXPECT_TRUE(fleet.ItemAt(1)->IsVanished());
    EXPECT_FALSE(fleet.ItemAt(secondsAlpha)->IsVanished());
    EXPECT_EQ(Cell(fleet, 3, kColComputer), L"FIRST");
    EXPECT_EQ(fleet.ChannelAt(0)->computer, fleet.ChannelAt(3)->computer) << "one copy of a computer's name";
    // The channel counts leave out vanished items: FIRST counts Alpha and Gamma but not Beta.
    EXPECT_EQ(computers.At(0).channels, 2);
    EXPECT_EQ(computers.At(1).channels, 1);

    // Picked computers: only their rows show; none picked shows all.
    computers.At(1).selected = true;
    computers.SelectionChanged();
    // ItemShown takes the item and its index. With SECOND picked, FIRST's Alpha at index 0 is
    // hidden.
    EXPECT_FALSE(fleet.ItemShown(fleet.ItemAt(0), 0));
    EXPECT_TRUE(fleet.ItemShown(fleet.ItemAt(secondsAlpha), secondsAlpha));
    computers.At(1).selected = false;
    computers.SelectionChanged();
    EXPECT_TRUE(fleet.ItemShown(fleet.ItemAt(0), 0));

    // Removing a computer marks its rows vanished rather than deleting them, so item 2 stays at
    // its index.
    computers.Remove(1);
    EXPECT_TRUE(fleet.ItemAt(secondsAlpha)->IsVanished());
    EXPECT_EQ(computers.Listed(), 1);
}
