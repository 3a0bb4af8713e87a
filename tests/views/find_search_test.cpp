// The row search behind Find Next and the cell test of the channel list,
// without a window.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "channels/channel_report.h"
#include "report/report_find.h"
#include "tests/support/list_window.h"

namespace {

// The test double for the row predicate. matching holds the rows that report a match, and probed
// records each row the search asked about, in order.
struct Rows {
    std::set<int> matching;
    std::vector<int> probed;
};

// Has the callback shape FindNextMatchingRow takes. context is the Rows pointer passed to the
// search beside it.
bool Probe(int row, void* context)
{
    Rows* rows = static_cast<Rows*>(context);
    rows->probed.push_back(row);
    return rows->matching.count(row) != 0;
}

struct SearchCase {
    const char* name;
    int rowCount;
    // expected uses -1 the same way, for a search that finds no row.
    int selected;  // -1: none
    bool down;
    std::set<int> matching;
    int expected;
};

class RowSearch : public ::testing::TestWithParam<SearchCase> {};

// Besides the result, each probed row must lie in 0..rowCount-1, so wrapping never asks about a
// row past either end, even for an empty list.
TEST_P(RowSearch, LandsOnExpectedRow)
{
    const SearchCase& c = GetParam();
    Rows rows{c.matching, {}};
    EXPECT_EQ(FindNextMatchingRow(c.rowCount, c.selected, c.down, Probe, &rows), c.expected);
    for (int row : rows.probed) {
        EXPECT_GE(row, 0);
        EXPECT_LT(row, c.rowCount);
    }
}

// The search starts one row past the selection in its direction, wraps at the end, and reaches the
// selected row last. With no selection it starts at row 0 in either direction. Example: 8 rows,
// row 4 selected, down, matches {1, 7}: it probes 5, 6 and 7, and stops at 7 before the wrap could
// reach 1.
const SearchCase kSearchCases[] = {
    {"DownStartsAfterSelection", 8, 4, true, {4, 5, 6}, 5},
    {"DownWrapsToEarlierRow", 8, 4, true, {2}, 2},
    {"DownFindsSelectedRowOnlyAfterWrap", 8, 4, true, {4}, 4},
    {"DownPrefersRowBeforeWrap", 8, 4, true, {1, 7}, 7},
    {"UpStartsBeforeSelection", 8, 4, false, {1, 3, 4}, 3},
    {"UpWrapsToLaterRow", 8, 4, false, {6}, 6},
    {"UpFindsSelectedRowOnlyAfterWrap", 8, 4, false, {4}, 4},
    {"NoSelectionDownStartsAtZero", 8, -1, true, {0, 3}, 0},
    {"NoSelectionUpStartsAtZero", 8, -1, false, {0, 7}, 0},
    {"NoSelectionUpThenGoesToLast", 8, -1, false, {5, 7}, 7},
    {"LastSelectedDownSkipsToTop", 8, 7, true, {0, 7}, 0},
    {"LastSelectedDownFindsItself", 8, 7, true, {7}, 7},
    {"FirstSelectedUpSkipsToBottom", 8, 0, false, {0, 7}, 7},
    {"FirstSelectedUpFindsItself", 8, 0, false, {0}, 0},
    {"SingleRowSelectedFindsItself", 1, 0, true, {0}, 0},
    {"NothingMatches", 8, 4, true, {}, -1},
    {"EmptyList", 0, -1, true, {}, -1},
};

INSTANTIATE_TEST_SUITE_P(Table, RowSearch, ::testing::ValuesIn(kSearchCases),
                         [](const ::testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

// Five rows, row 2 selected, downward, no match. The probes run 3 and 4, then wrap and cover rows
// 0 to 4, so rows 3 and 4 are asked twice and the search still ends.
TEST(RowSearchProbes, NoMatchCoversTheListTwiceAtMost)
{
    Rows rows;
    EXPECT_EQ(FindNextMatchingRow(5, 2, true, Probe, &rows), -1);
    // From row 3 to the end, then the whole list once more.
    const std::vector<int> expected = {3, 4, 0, 1, 2, 3, 4};
    EXPECT_EQ(rows.probed, expected);
}

// Up with no selection probes row 0 first, then jumps to the last row and walks upward: four rows
// give 0, 3, 2, 1, 0.
TEST(RowSearchProbes, UpWithoutSelectionOrder)
{
    Rows rows;
    FindNextMatchingRow(4, -1, false, Probe, &rows);
    const std::vector<int> expected = {0, 3, 2, 1, 0};
    EXPECT_EQ(rows.probed, expected);
}

// ---- The cell test of the channel list ------------------------------------------

struct CellCase {
    const char* name;
    const wchar_t* channel;
    const wchar_t* search;
    DWORD flags;
    bool expected;
};

class CellMatch : public ::testing::TestWithParam<CellCase> {};

// The search text is copied into a writable buffer before ItemMatchesFind is called. Match case
// and whole word come from the case's FR_ flags.
TEST_P(CellMatch, ChannelNameColumn)
{
    const CellCase& c = GetParam();
    ChannelReport report;
    ASSERT_TRUE(report.Init());
    ChannelRecord record = MakeChannel(c.channel);
    wchar_t text[256];
    wcscpy(text, c.search);
    EXPECT_EQ(report.ItemMatchesFind(&record, text, (c.flags & FR_MATCHCASE) != 0, (c.flags & FR_WHOLEWORD) != 0),
              c.expected);
}

// Whole word here means the whole cell, so "System" misses both "Setup System" and "System32Log".
// Case folding covers only ASCII letters, so a lower-case accented letter never matches its
// upper-case form.
const CellCase kCellCases[] = {
    {"PartNoCase", L"Microsoft-Windows-Kernel", L"windows-kern", 0, true},
    {"PartWithCaseWrongCase", L"Microsoft-Windows-Kernel", L"windows", FR_MATCHCASE, false},
    {"PartWithCase", L"Microsoft-Windows-Kernel", L"Windows", FR_MATCHCASE, true},
    {"WholeCellNoCase", L"system", L"System", FR_WHOLEWORD, true},
    {"WholeCellNotPrefix", L"System32Log", L"System", FR_WHOLEWORD, false},
    {"WholeWordIsWholeCell", L"Setup System", L"System", FR_WHOLEWORD, false},
    {"WholeCellWithCase", L"system", L"System", FR_WHOLEWORD | FR_MATCHCASE, false},
    {"FoldsOnlyAsciiLetters", L"\u00C9v\u00E9nements", L"\u00E9v", 0, false},
    {"AccentedSameCase", L"\u00C9v\u00E9nements", L"\u00C9v", 0, true},
    {"AbsentText", L"Application", L"Security", 0, false},
};

INSTANTIATE_TEST_SUITE_P(Table, CellMatch, ::testing::ValuesIn(kCellCases),
                         [](const ::testing::TestParamInfo<CellCase>& info) { return info.param.name; });

}  // namespace
