// Sorting: header clicks with and without Shift, the arrows, the orderings
// with absent values and the command-line sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "channels/channel_report.h"
#include "channels/event_log_session.h"
#include "report/ui/report_list.h"
#include "settings/app_settings.h"
#include "tests/support/list_window.h"
#include "tests/support/text.h"
#include "util/strings.h"

namespace {

// One channel's test values; eventsPresent says whether events holds a count at all, so a row with
// 0 there shows no count however large events is.
struct Row {
    const wchar_t* name;
    const wchar_t* publisher;
    uint64_t maxSize;
    int eventsPresent;
    uint64_t events;
};

// Listed out of name order and in mixed case so a name sort has work to do; alpha and Echo share a
// size of 2048 and both lack an event count, which the tie and absent-value tests rely on.
const Row kRows[] = {
    {L"Delta", L"P2", 3072, 1, 50},
    {L"alpha", L"P1", 2048, 0, 0},
    {L"Charlie", L"P2", 1024, 1, 0},
    {L"bravo", L"P1", 4096, 1, 7},
    {L"Echo", L"P2", 2048, 0, 99},
};

// Drives sorting through a real list window, so these tests read the order from displayed rows and
// the header's arrow images rather than from the report's array.
class SortTest : public ::testing::Test {
protected:
    // The window is bound and given its columns and image lists before any row is added; the rows
    // go in unsorted, and only the closing Refresh(true) puts them in order.
    void SetUp() override
    {
        report_.Init();
        window_.Bind(list_);
        list_.InsertColumns();
        list_.CreateImageLists();
        for (const Row& r : kRows) {
            ChannelRecord record = MakeChannel(r.name);
            record.publisher = r.publisher;
            record.maxSize = r.maxSize;
            record.eventsCountPresent = r.eventsPresent;
            record.eventsCount = r.events;
            report_.AddItem(&record);
        }
        list_.Refresh(true);
    }

    // Reads the Channel Name cell of each displayed row from top to bottom, the order the user
    // sees.
    std::vector<std::wstring> RowNames()
    {
        std::vector<std::wstring> names;
        for (int row = 0; row < window_.Rows(); ++row)
            names.push_back(window_.RowText(row, kColChannelName));
        return names;
    }

    // Fetches only the format flags and image index of one header item, going from the list view
    // to its header control first.
    HDITEMW HeaderItem(int column)
    {
        HWND header = reinterpret_cast<HWND>(SendMessageW(window_.List(), LVM_GETHEADER, 0, 0));
        HDITEMW item = {};
        item.mask = HDI_FORMAT | HDI_IMAGE;
        SendMessageW(header, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item));
        return item;
    }

    // Members are built in declaration order: the report takes the settings' address and the list
    // takes the report, so these must stay in this order.
    AppSettings settings_;
    ListWindow window_;
    ChannelReport report_{&settings_};
    ReportList list_{report_};
    EventLogSession session_;
};

using Names = std::vector<std::wstring>;

// With no SortBy call the rows follow the key held in the settings, Channel Name ascending with
// case ignored, so "alpha" and "bravo" come before "Charlie"; column 0 shows image 0, not the
// descending arrow's image 1.
TEST_F(SortTest, FinalRefreshSortsByTheSavedKeyIgnoringCase)
{
    EXPECT_EQ(RowNames(), (Names{L"alpha", L"bravo", L"Charlie", L"Delta", L"Echo"}));
    EXPECT_TRUE(HeaderItem(0).fmt & HDF_IMAGE);
    EXPECT_EQ(HeaderItem(0).iImage, 0);
}

// After a click on Publisher, a click on Maximum Size replaces the key with Maximum Size
// ascending.
TEST_F(SortTest, ClickingAColumnSortsItAscendingAndAgainDescending)
{
    report_.SortBy(kColPublisher, false, false);
    report_.SortBy(kColMaximumSize, false, false);
    EXPECT_EQ(report_.PrimarySortKey(), kColMaximumSize);
    std::vector<uint64_t> sizes;
    for (int row = 0; row < window_.Rows(); ++row)
        sizes.push_back(report_.ChannelAt(window_.RowParam(row))->maxSize);
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));

    // A second click on the same column flips it: the key keeps the column in its low bits and
    // sets kSortDescending, 0x1000 as the "CHANNEL NAME" case below shows, so Maximum Size, column
    // 5, becomes 4101; bravo (4096) then leads and Charlie (1024) ends.
    report_.SortBy(kColMaximumSize, false, false);
    EXPECT_EQ(report_.PrimarySortKey(), kColMaximumSize | kSortDescending);
    EXPECT_EQ(report_.PrimarySortKey(), 4101);
    EXPECT_EQ(window_.RowText(0, kColChannelName), L"bravo");
    EXPECT_EQ(window_.RowText(4, kColChannelName), L"Charlie");

    // Only the primary column shows an arrow, with its right alignment kept; columns that held the
    // arrow before lose their image flag.
    const HDITEMW sorted = HeaderItem(kColMaximumSize);
    EXPECT_TRUE(sorted.fmt & HDF_IMAGE);
    EXPECT_TRUE(sorted.fmt & HDF_BITMAP_ON_RIGHT);
    EXPECT_EQ(sorted.fmt & HDF_JUSTIFYMASK, HDF_RIGHT) << "the alignment survives";
    EXPECT_EQ(sorted.iImage, 1) << "descending arrow";
    EXPECT_FALSE(HeaderItem(kColPublisher).fmt & HDF_IMAGE);
    EXPECT_FALSE(HeaderItem(0).fmt & HDF_IMAGE);
}

// Shift-clicks add tie-breaks below the primary key without moving it or its arrow; the first
// Maximum Size tie-break is ascending, so within P1 alpha (2048) precedes bravo (4096) and within
// P2 Charlie, Echo, Delta run 1024, 2048, 3072.
TEST_F(SortTest, ShiftClicksAddTieBreaksUntilAPlainClick)
{
    report_.SortBy(kColPublisher, false, false);
    report_.SortBy(kColMaximumSize, false, true);
    EXPECT_EQ(report_.PrimarySortKey(), kColPublisher);
    EXPECT_TRUE(HeaderItem(kColPublisher).fmt & HDF_IMAGE);
    EXPECT_FALSE(HeaderItem(kColMaximumSize).fmt & HDF_IMAGE);
    EXPECT_EQ(RowNames(), (Names{L"alpha", L"bravo", L"Charlie", L"Echo", L"Delta"}));

    // A second Shift-click on the same column flips that tie-break to descending instead of adding
    // another, reversing the order inside each publisher.
    report_.SortBy(kColMaximumSize, false, true);
    ASSERT_EQ(report_.SecondarySortKeyCount(), 1);
    EXPECT_EQ(report_.SecondarySortKey(0), kColMaximumSize | kSortDescending);
    EXPECT_EQ(RowNames(), (Names{L"bravo", L"alpha", L"Delta", L"Echo", L"Charlie"}));

    // A final refresh keeps the tie-breaks.
    list_.Refresh(true);
    EXPECT_EQ(RowNames(), (Names{L"bravo", L"alpha", L"Delta", L"Echo", L"Charlie"}));
    EXPECT_EQ(report_.SecondarySortKeyCount(), 1);

    // A plain click drops every tie-break.
    report_.SortBy(kColChannelName, false, false);
    EXPECT_EQ(report_.SecondarySortKeyCount(), 0);
    EXPECT_EQ(RowNames(), (Names{L"alpha", L"bravo", L"Charlie", L"Delta", L"Echo"}));
}

// Twenty Shift-clicks alternating columns 1 and 2 stop at a cap of sixteen secondary keys.
TEST_F(SortTest, AtMostSixteenSecondaryKeys)
{
    for (int i = 0; i < 20; ++i)
        report_.SortBy(1 + (i % 2), false, true);
    EXPECT_EQ(report_.SecondarySortKeyCount(), 16);
}

// alpha and Echo have no count, so they sort before Charlie's 0 and show an empty cell; Echo's
// stored 99 is never used.
TEST_F(SortTest, AbsentCountsSortFirst)
{
    report_.SortBy(kColEventsCount, false, false);
    std::vector<std::wstring> counts;
    for (int row = 0; row < window_.Rows(); ++row)
        counts.push_back(window_.RowText(row, kColEventsCount));
    EXPECT_EQ(counts, (Names{L"", L"", L"0", L"7", L"50"}));
}

// Rows a key finds equal come in Channel Name order, whichever way the key runs.
TEST_F(SortTest, TiesComeInChannelNameOrder)
{
    // Each call passes the direction in the key itself. Descending Publisher puts P2 first yet
    // keeps each publisher's rows in ascending name order, and at 2048 alpha still comes before
    // Echo.
    report_.SortBy(kColPublisher, true, false);
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"alpha", L"bravo", L"Charlie", L"Delta", L"Echo"}));
    report_.SortBy(kColPublisher | kSortDescending, true, false);
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"Charlie", L"Delta", L"Echo", L"alpha", L"bravo"}));
    report_.SortBy(kColMaximumSize, true, false);
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"Charlie", L"alpha", L"Echo", L"Delta", L"bravo"}));
}

TEST_F(SortTest, KeyNamingNoColumnLeavesRowsAndShowsNoArrow)
{
    // A key of 100 is kept as the primary key though it names no column; no header gets an arrow
    // and all five rows stay.
    report_.SortBy(100, false, false);
    EXPECT_EQ(report_.PrimarySortKey(), 100);
    for (int column = 0; column < kChannelColumnCount; ++column)
        EXPECT_FALSE(HeaderItem(column).fmt & HDF_IMAGE) << column;
    EXPECT_EQ(window_.Rows(), 5);
}

// ---- Command line --------------------------------------------------------------

class CommandLineSortTest : public ::testing::Test {
protected:
    // No window here: rows are sorted in the report's own array, as the command-line export does.
    void SetUp() override
    {
        report_.Init();
        for (const Row& r : kRows) {
            ChannelRecord record = MakeChannel(r.name);
            record.publisher = r.publisher;
            record.maxSize = r.maxSize;
            record.eventsCountPresent = r.eventsPresent;
            record.eventsCount = r.events;
            report_.AddItem(&record);
        }
    }

    // Reads names in array order, which SortItemsForExport rearranges.
    Names ArrayOrder()
    {
        Names names;
        for (int i = 0; i < report_.ItemCount(); ++i)
            names.push_back(report_.ChannelAt(i)->name);
        return names;
    }

    AppSettings settings_;
    ChannelReport report_{&settings_};
    ReportList list_{report_};
    EventLogSession session_;
};

// A specifier is tried as a column position, then as an exact title ignoring case, then as part of
// a title; descending adds 0x1000. Leading digits, as in "1x", still read as position 1, while 17,
// 99, 100, an unknown title and an empty string are refused and add no key.
TEST_F(CommandLineSortTest, SpecifiersResolveByPositionThenExactThenPartialTitle)
{
    struct Case {
        const wchar_t* specifier;
        bool descending;
        int key;
    } cases[] = {
        {L"Channel Name", false, 0},
        {L"channel name", false, 0},
        {L"CHANNEL NAME", true, 0x1000},
        {L"Size", false, kColFileSize},
        {L"maximum size", false, kColMaximumSize},
        {L"events", false, kColEventsCount},
        {L"file", false, kColFileSize},
        {L"0", false, 0},
        {L"1", false, 1},
        {L"1", true, 0x1001},
        {L"16", false, 16},
        {L"17", false, -1},
        {L"99", false, -1},
        {L"100", false, -1},
        {L"1x", false, 1},
        {L"nothing at all", false, -1},
        {L"", false, -1},
    };
    for (const Case& k : cases) {
        // A fresh report per case, so each check sees exactly one key or none.
        ChannelReport fresh(&settings_);
        fresh.Init();
        // -1: no column, refused as /columns refuses it.
        EXPECT_EQ(fresh.AddCommandLineSortKey(k.specifier, k.descending), k.key >= 0) << ToUtf8(k.specifier);
        ASSERT_EQ(fresh.CommandLineSortKeyCount(), k.key >= 0 ? 1 : 0);
        if (k.key >= 0) {
            EXPECT_EQ(fresh.CommandLineSortKey(0), k.key) << ToUtf8(k.specifier);
        }
    }
}

// Column 1 is hidden by a width of 0 and columns 0 and 5 swap places. Position 0 is then column 5;
// position 1 skips hidden column 1 and, since column 0 now sits at position 5, lands on column 2.
TEST_F(CommandLineSortTest, PositionsCountVisibleColumnsInDisplayOrder)
{
    report_.State().entries[1].width = 0;
    report_.State().entries[0].position = 5;
    report_.State().entries[5].position = 0;
    report_.AddCommandLineSortKey(L"0", false);
    report_.AddCommandLineSortKey(L"1", false);
    EXPECT_EQ(report_.CommandLineSortKey(0), 5);
    EXPECT_EQ(report_.CommandLineSortKey(1), 2);
}

// Traced: Charlie 1024, Echo 2048, Delta 3072 under P2, then alpha 2048, bravo 4096 under P1.
TEST_F(CommandLineSortTest, FirstKeyDecidesAndLaterKeysBreakTies)
{
    report_.AddCommandLineSortKey(L"Publisher", true);
    report_.AddCommandLineSortKey(L"Maximum Size", false);
    report_.SortItemsForExport();
    // P2 first (descending), then sizes ascending within each publisher.
    EXPECT_EQ(ArrayOrder(), (Names{L"Charlie", L"Echo", L"Delta", L"alpha", L"bravo"}));
}

// The export sort keeps the same Channel Name tie-break as header clicks.
TEST_F(CommandLineSortTest, TiesComeInChannelNameOrder)
{
    const struct {
        const wchar_t* key;
        bool descending;
        Names order;
    } cases[] = {
        {L"Publisher", false, {L"alpha", L"bravo", L"Charlie", L"Delta", L"Echo"}},
        {L"Publisher", true, {L"Charlie", L"Delta", L"Echo", L"alpha", L"bravo"}},
        {L"Maximum Size", false, {L"Charlie", L"alpha", L"Echo", L"Delta", L"bravo"}},
    };
    for (const auto& c : cases) {
        ChannelReport fresh(&settings_);
        fresh.Init();
        // Added backwards, so that the order they came in cannot pass for the tie-break.
        for (int i = static_cast<int>(sizeof(kRows) / sizeof(kRows[0])) - 1; i >= 0; --i) {
            ChannelRecord record = MakeChannel(kRows[i].name);
            record.publisher = kRows[i].publisher;
            record.maxSize = kRows[i].maxSize;
            fresh.AddItem(&record);
        }
        fresh.AddCommandLineSortKey(c.key, c.descending);
        fresh.SortItemsForExport();
        Names names;
        for (int i = 0; i < fresh.ItemCount(); ++i)
            names.push_back(fresh.ChannelAt(i)->name);
        EXPECT_EQ(names, c.order) << ToUtf8(c.key);
    }
}

// With no command-line key the primary key becomes the one key, so the count is 1; names then run
// descending ignoring case, Echo down to alpha.
TEST_F(CommandLineSortTest, WithoutKeysThePrimaryKeyIsUsed)
{
    report_.SetPrimarySortKey(kColChannelName | kSortDescending);
    report_.SortItemsForExport();
    EXPECT_EQ(ArrayOrder(), (Names{L"Echo", L"Delta", L"Charlie", L"bravo", L"alpha"}));
    EXPECT_EQ(report_.CommandLineSortKeyCount(), 1);
}

// The same specifier is accepted again and again until the cap of thirty-two keys.
TEST_F(CommandLineSortTest, AtMostThirtyTwoKeys)
{
    for (int i = 0; i < 40; ++i)
        report_.AddCommandLineSortKey(L"1", false);
    EXPECT_EQ(report_.CommandLineSortKeyCount(), 32);
}

// 7919 shares no factor with 3000, so (i * 7919) % 3000 yields each of 0 to 2999 once and every
// name differs; maxSize tags each record with its insertion index, so seen proves no record is
// lost or doubled, and adjacent names compare as text, "C10" before "C2".
TEST_F(CommandLineSortTest, LargeArraysKeepEveryRecord)
{
    ChannelReport big(&settings_);
    big.Init();
    for (int i = 0; i < 3000; ++i) {
        ChannelRecord record = MakeChannel((L"C" + std::to_wstring((i * 7919) % 3000)).c_str());
        record.maxSize = static_cast<uint64_t>(i);
        big.AddItem(&record);
    }
    big.AddCommandLineSortKey(L"Channel Name", false);
    big.SortItemsForExport();
    std::vector<int> seen(3000, 0);
    for (int i = 0; i < big.ItemCount(); ++i) {
        ++seen[big.ChannelAt(i)->maxSize];
        if (i > 0) {
            EXPECT_LE(CompareTextNoCase(big.ChannelAt(i - 1)->name, big.ChannelAt(i)->name), 0);
        }
    }
    for (int count : seen)
        ASSERT_EQ(count, 1);
}

// ---- Chosen export columns -------------------------------------------------------

TEST(ColumnList, TitlesAndNumbersInTheOrderGiven)
{
    // ParseColumnList returns how many columns it wrote, or -1 with the offending entry copied
    // into unknown.
    ChannelReport report;
    ASSERT_TRUE(report.Init());
    struct Case {
        const wchar_t* list;
        std::vector<int> columns;  // empty: an unknown entry
        const wchar_t* unknown;
    } cases[] = {
        {L"File Size,Channel Name", {kColFileSize, kColChannelName}, L""},
        {L"  file size ,0 ", {kColFileSize, kColChannelName}, L""},
        {L"19,3,3", {kColKeywords, kColEnabled, kColEnabled}, L""},
        // A part of a title finds the later columns only where no earlier one has it.
        {L"Oldest", {kColOldestRecord}, L""},
        {L"Event", {kColEventsCount}, L""},
        {L"Newest,fill", {kColNewestEvent, kColFill}, L""},
        {L"Channel Name,Nonsense", {}, L"Nonsense"},
        {L"20,23", {kColOldestEvent, kColFill}, L""},
        {L"Newest Event,History", {kColNewestEvent, kColHistory}, L""},
        {L"24", {kColBaseline}, L""},
        {L"26", {kColSizeNeeded}, L""},
        {L"27", {}, L"27"},
        {L"00000", {}, L"00000"},
        {L"0,,1", {}, L""},
        {L"", {}, L""},
    };
    for (const Case& c : cases) {
        // unknown starts as a marker so a case expecting an empty entry name proves the parser
        // wrote it; "0,,1" is refused with an empty name, "00000" is refused though "0" names
        // Channel Name, and repeats such as "3,3" are kept.
        int columns[kMaxReportColumns];
        wchar_t unknown[64] = L"(untouched)";
        const int count = report.ParseColumnList(c.list, columns, kMaxReportColumns, unknown, 64);
        if (c.columns.empty()) {
            EXPECT_EQ(count, -1) << ToUtf8(c.list);
            EXPECT_STREQ(unknown, c.unknown) << ToUtf8(c.list);
        } else {
            // A count of -1 is clamped to 0 so no negative range is built.
            EXPECT_EQ(std::vector<int>(columns, columns + (count > 0 ? count : 0)), c.columns) << ToUtf8(c.list);
        }
    }
}

TEST(ColumnList, ChosenColumnsReplaceTheVisibleOnesUntilCleared)
{
    // Chosen columns, duplicates included, replace the visible set at the next BuildExportColumns;
    // choosing nullptr with 0 returns to the visible columns.
    ChannelReport report;
    ASSERT_TRUE(report.Init());
    report.BuildExportColumns();
    const int visible = report.ExportColumnCount();
    const int chosen[] = {kColLevel, kColChannelName, kColLevel};
    report.ChooseExportColumns(chosen, 3);
    report.BuildExportColumns();
    ASSERT_EQ(report.ExportColumnCount(), 3);
    EXPECT_EQ(report.ExportColumn(0), kColLevel);
    EXPECT_EQ(report.ExportColumn(2), kColLevel);
    report.ChooseExportColumns(nullptr, 0);
    report.BuildExportColumns();
    EXPECT_EQ(report.ExportColumnCount(), visible);
}

}  // namespace
