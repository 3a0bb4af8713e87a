// The report with a real list view: rows follow the items, only changed
// cells are written, columns are persisted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/channel_report.h"
#include "channels/event_log_session.h"
#include "report/ui/report_list.h"
#include "settings/app_settings.h"
#include "settings/config_store.h"
#include "tests/support/list_window.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"

namespace {

// Fixture that puts a real report-style list view in a hidden window under the report, so each
// test drives ChannelReport through ReportList and then reads back what the control shows. Each
// row's item parameter is the index of its item in the report, and the helpers below find rows
// through it.
class ListViewTest : public ::testing::Test {
protected:
    // Stops at once if the window or list could not be made. The report is initialised before the
    // list is bound to the window; the columns and image lists are then created on that bound
    // control.
    void SetUp() override
    {
        ASSERT_NE(window_.List(), nullptr);
        report_.Init();
        window_.Bind(list_);
        list_.InsertColumns();
        list_.CreateImageLists();
    }

    // Marks the count as present, so a count of 0 is a real zero that the zero-events filter can
    // hide, not an unknown count. The return value is ItemCount() - 1, the index of the last item,
    // which is the one just added.
    int Add(const wchar_t* name, uint64_t events = 0)
    {
        ChannelRecord record = MakeChannel(name);
        record.eventsCount = events;
        record.eventsCountPresent = 1;
        report_.AddItem(&record);
        return report_.ItemCount() - 1;
    }

    // Item indices of the rows, top to bottom.
    std::vector<int> RowOrder()
    {
        // Reads the item parameter of every row, so the vector shows the display order as item
        // indices.
        std::vector<int> order;
        for (int row = 0; row < window_.Rows(); ++row)
            order.push_back(window_.RowParam(row));
        return order;
    }

    // Linear search for the row that shows item `index`. It returns -1 when no row shows it, for
    // example when the item is hidden.
    int RowOf(int index)
    {
        for (int row = 0; row < window_.Rows(); ++row)
            if (window_.RowParam(row) == index)
                return row;
        return -1;
    }

    // Declaration order is construction order: settings_ must exist before report_ takes its
    // address, and report_ before list_ takes a reference to it.
    AppSettings settings_;
    ListWindow window_;
    ChannelReport report_{&settings_};
    ReportList list_{report_};
    EventLogSession session_;
};

// Five items, each with 10 events; the full refresh sorts the rows by name.
TEST_F(ListViewTest, RefreshShowsTheChangedCellsAndTheListHoldsNoTextsOfItsOwn)
{
    for (const wchar_t* name : {L"Alpha", L"Beta", L"Gamma", L"Delta", L"Epsilon"})
        Add(name, 10);
    list_.Refresh(true);
    ASSERT_EQ(window_.Rows(), 5);

    // Item 2 is Gamma, which sits in row 4 after the name sort (Alpha, Beta, Delta, Epsilon,
    // Gamma), so its cell is looked up through RowOf.
    report_.ChannelAt(2)->eventsCount = 12345;
    list_.Refresh(false);
    EXPECT_EQ(window_.RowText(RowOf(2), kColEventsCount), L"12,345");

    // Disabling changes one text and the row image.
    report_.ChannelAt(3)->enabled = 0;
    list_.Refresh(false);
    EXPECT_EQ(window_.RowText(RowOf(3), kColEnabled), L"No");
    // Reads the row's image index back from the control. It must match what the report gives the
    // disabled item and differ from the image of the still-enabled item 2.
    LVITEMW image = {};
    image.mask = LVIF_IMAGE;
    image.iItem = RowOf(3);
    ASSERT_TRUE(SendMessageW(window_.List(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&image)));
    EXPECT_EQ(image.iImage, report_.ItemImage(report_.ItemAt(3)));
    EXPECT_NE(image.iImage, report_.ItemImage(report_.ItemAt(2)));

    // A display option: every row's two time cells, nothing else.
    for (int i = 0; i < 5; ++i) {
        // The file times are set and the texts taken once in local time. Switching to GMT can then
        // change only the Created and Modified cells.
        ChannelRecord* c = report_.ChannelAt(i);
        c->fileFound = 1;
        c->fileEntry.ftLastWriteTime = UtcTime(2024, 7, 1, 12, 0, 0);
        c->fileEntry.ftCreationTime = UtcTime(2024, 1, 1, 12, 0, 0);
    }
    // Reference texts of every cell of the five rows, taken before the display option changes.
    list_.UpdateAllRowTexts();
    std::vector<std::wstring> before;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < kChannelColumnCount; ++column)
            before.push_back(window_.RowText(row, column));
    settings_.showTimeInGmt = 1;
    list_.UpdateAllRowTexts();
    int changed = 0;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < kChannelColumnCount; ++column)
            changed += window_.RowText(row, column) != before[row * kChannelColumnCount + column] ? 1 : 0;
    // Five rows times two time cells each gives 10 changed cells.
    EXPECT_EQ(changed, 10);

    // The control asks for every cell: nothing was written into it.
    EXPECT_EQ(window_.setTextCount + window_.insertCount + window_.deleteCount + window_.setItemCount, 0);
}

// Items Mike(0), Alpha(1) and Zulu(2); the full refresh orders the rows by name as Alpha, Mike,
// Zulu, which is 1, 0, 2.
TEST_F(ListViewTest, PlainRefreshMergesNewRowsIntoTheSortedRowsAndFinalRefreshSorts)
{
    Add(L"Mike");
    Add(L"Alpha");
    Add(L"Zulu");
    list_.Refresh(true);
    EXPECT_EQ(RowOrder(), (std::vector<int>{1, 0, 2}));
    // After the full refresh the top row is both selected and focused.
    EXPECT_EQ(SendMessageW(window_.List(), LVM_GETITEMSTATE, 0, LVIS_SELECTED | LVIS_FOCUSED),
              LVIS_SELECTED | LVIS_FOCUSED);

    // Bravo(3), Zebra(4) and Alfa(5) are added. The plain refresh inserts each one at its sorted
    // place: Alfa, Alpha, Bravo, Mike, Zebra, Zulu.
    Add(L"Bravo");
    Add(L"Zebra");
    Add(L"Alfa");
    list_.Refresh(false);
    EXPECT_EQ(RowOrder(), (std::vector<int>{5, 1, 3, 0, 4, 2})) << "new rows are merged into place";
    // An item changed in place keeps its row until the rows are sorted again.
    report_.ChannelAt(2)->name = L"Aaa";
    list_.Refresh(false);
    EXPECT_EQ(RowOrder(), (std::vector<int>{5, 1, 3, 0, 4, 2}));
    // Only the full refresh moves the renamed Zulu, now "Aaa", to the top.
    list_.Refresh(true);
    EXPECT_EQ(RowOrder(), (std::vector<int>{2, 5, 1, 3, 0, 4}));

    // Rows not sorted since they were emptied take new rows at the end.
    list_.DeleteAllRows();
    list_.Refresh(false);
    EXPECT_EQ(RowOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    Add(L"Bob");
    list_.Refresh(false);
    EXPECT_EQ(RowOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

// A has one event, B none and C two. Only B is hidden by the zero-events option, and it returns
// between A and C once the option is off.
TEST_F(ListViewTest, HiddenItemsLoseTheirRowsAndComeBackInPlace)
{
    Add(L"A", 1);
    Add(L"B", 0);
    Add(L"C", 2);
    list_.Refresh(true);
    settings_.hideChannelsZeroEvents = 1;
    list_.Refresh(false);
    EXPECT_EQ(RowOrder(), (std::vector<int>{0, 2}));
    settings_.hideChannelsZeroEvents = 0;
    list_.Refresh(false);
    EXPECT_EQ(RowOrder(), (std::vector<int>{0, 1, 2}));
}

// With no rows, nothing is selected and SingleSelection reports 0.
TEST_F(ListViewTest, EmptyReportGivesAnEmptyList)
{
    list_.Refresh(true);
    EXPECT_EQ(window_.Rows(), 0);
    EXPECT_EQ(list_.SelectedCount(), 0);
    int row = -1, index = -1;
    EXPECT_EQ(list_.SingleSelection(&row, &index), 0);
}

// B is item 0 and A is item 1. After the name sort row 0 holds A, so the single selection is row 0
// with item 1. Row -1 applies the state to every row, and with two rows selected SingleSelection
// returns 0. RowItem returns 0 for a row past the end.
TEST_F(ListViewTest, SelectionHelpersReadTheRowsItemParameter)
{
    Add(L"B");
    Add(L"A");
    list_.Refresh(true);
    int row = -1, index = -1;
    ASSERT_EQ(list_.SingleSelection(&row, &index), 1);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(index, 1);
    list_.SetRowState(-1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list_.SelectedCount(), 2);
    EXPECT_EQ(list_.SingleSelection(&row, &index), 0);
    ReportItem* item = nullptr;
    ASSERT_EQ(list_.RowItem(1, &item), 1);
    EXPECT_STREQ(AsChannel(item)->name, L"B");
    EXPECT_EQ(list_.RowItem(2, &item), 0);
}

// The plain refresh on a list never sorted keeps the rows in item order. Prepaint asks for item
// notifications, and item prepaint asks for subitem notifications.
TEST_F(ListViewTest, CustomDrawShadesOddDisplayRows)
{
    for (const wchar_t* name : {L"A", L"B", L"C", L"D"})
        Add(name);
    list_.Refresh(false);
    NMLVCUSTOMDRAW draw = {};
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    EXPECT_EQ(list_.HandleCustomDraw(&draw), CDRF_NOTIFYITEMDRAW);
    // Access, Level and Keywords are hidden until shown.
    EXPECT_EQ(report_.ExportColumnCount(), kColAccess);
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    EXPECT_EQ(list_.HandleCustomDraw(&draw), CDRF_NOTIFYSUBITEMDRAW);

    // dwItemSpec is the display row. With marking on, odd rows 1 and 3 get text colour 0 on the
    // 0xE0E0E0 shade. Even row 2, or any row with marking off, keeps the colours passed in. Each
    // case returns CDRF_NEWFONT.
    struct Case {
        int markOption;
        DWORD row;
        COLORREF text, back;
    } cases[] = {
        {1, 1, 0, 0xE0E0E0},
        {1, 3, 0, 0xE0E0E0},
        {1, 2, 0x123456, 0x654321},
        {0, 1, 0x123456, 0x654321},
    };
    for (const Case& k : cases) {
        settings_.markOddEvenRows = k.markOption;
        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
        draw.nmcd.dwItemSpec = k.row;
        draw.nmcd.lItemlParam = 0;
        // The colours are reset before each case, so an unchanged value shows that the handler
        // left it alone.
        draw.clrText = 0x123456;
        draw.clrTextBk = 0x654321;
        EXPECT_EQ(list_.HandleCustomDraw(&draw), CDRF_NEWFONT);
        EXPECT_EQ(draw.clrText, k.text) << k.row;
        EXPECT_EQ(draw.clrTextBk, k.back) << k.row;
    }
    // Post-paint asks for no further notifications.
    draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
    EXPECT_EQ(list_.HandleCustomDraw(&draw), CDRF_DODEFAULT);
}

// ---- Columns and Sort settings -----------------------------------------------

class ColumnSettingsTest : public ListViewTest {
protected:
    // Derives from ListViewTest, so the list view and its columns already exist; each test writes
    // its own config file in a separate folder.
    ColumnSettingsTest() : folder_(L"columns") { path_ = folder_.File(L"test.cfg"); }

    // The entries are copied into a buffer of kMaxReportColumns, so count must not exceed it. A
    // count of 0 writes no Columns value. The sort key is written straight to [General] Sort with
    // the profile API, not through the store.
    void Store(const ColumnEntry* entries, int count, const wchar_t* sort = nullptr)
    {
        ConfigStore save(ConfigStore::Save, path_.c_str());
        ColumnEntry copy[kMaxReportColumns];
        memcpy(copy, entries, sizeof(ColumnEntry) * count);
        if (count > 0)
            save.BlobValue(L"Columns", copy, count * static_cast<int>(sizeof(ColumnEntry)));
        if (sort)
            WritePrivateProfileStringW(L"General", L"Sort", sort, path_.c_str());
    }

    // The same LoadSaveColumns call both reads and writes; the store's mode decides the direction,
    // as the saving test below shows.
    void Load(ReportModel& report)
    {
        ConfigStore load(ConfigStore::Load, path_.c_str());
        report.LoadSaveColumns(load);
    }

    // Table layout: each column's default width at its own position.
    void Defaults(ColumnEntry* entries)
    {
        for (int i = 0; i < kChannelColumnCount; ++i)
            entries[i] = ColumnEntry{static_cast<int16_t>(kChannelColumns[i].defaultWidth), static_cast<int16_t>(i)};
    }

    int Width(int column) { return static_cast<int>(SendMessageW(window_.List(), LVM_GETCOLUMNWIDTH, column, 0)); }

    // BuildExportColumns must run before ExportColumnCount and ExportColumn give the current
    // order.
    std::vector<int> ExportOrder(ReportModel& report)
    {
        report.BuildExportColumns();
        std::vector<int> order;
        for (int i = 0; i < report.ExportColumnCount(); ++i)
            order.push_back(report.ExportColumn(i));
        return order;
    }

    // Every column but those the table hides until shown (default width 0).
    std::vector<int> DefaultColumns()
    {
        std::vector<int> order;
        for (int i = 0; i < kChannelColumnCount; ++i)
            if (kChannelColumns[i].defaultWidth > 0)
                order.push_back(i);
        return order;
    }

    TestFolder folder_;
    std::wstring path_;
};

// With no Columns value, column 0 keeps 150, column 16 keeps 350, the export order is the default
// and the sort key stays 0.
TEST_F(ColumnSettingsTest, MissingValueKeepsTheTableLayout)
{
    Load(report_);
    EXPECT_EQ(Width(0), 150);
    EXPECT_EQ(Width(16), 350);
    EXPECT_EQ(ExportOrder(report_), DefaultColumns());
    EXPECT_EQ(report_.PrimarySortKey(), 0);
}

// Columns 0 and 5 both claim position 0, so the whole value is dropped. Column 5 keeps 100 instead
// of 40, and column 16 keeps 350 instead of 77.
TEST_F(ColumnSettingsTest, ValueNamingPositionZeroTwiceIsIgnored)
{
    ColumnEntry entries[kChannelColumnCount];
    Defaults(entries);
    entries[5] = ColumnEntry{40, 0};
    entries[16].width = 77;
    Store(entries, kChannelColumnCount, L"4099");
    Load(report_);
    EXPECT_EQ(Width(5), 100);
    EXPECT_EQ(Width(16), 350);
    EXPECT_EQ(ExportOrder(report_), DefaultColumns());
    EXPECT_EQ(report_.PrimarySortKey(), 4099) << "the sort key is read all the same";

    // Without a list view the state itself must not take the value either.
    ChannelReport commandLine(&settings_);
    commandLine.Init();
    // All-zero entries give every column position 0, which the report without a list view must
    // drop too.
    ColumnEntry zeros[kChannelColumnCount] = {};
    Store(zeros, kChannelColumnCount);
    Load(commandLine);
    EXPECT_EQ(ExportOrder(commandLine), DefaultColumns());
}

// Positions 2 and 0 on columns 0 and 2 swap them. The 2000-pixel width is out of range, so column
// 2 keeps its 150. The positions still apply, as the expected order {2, 1, 0, 3} shows, and width
// 0 hides column 4.
TEST_F(ColumnSettingsTest, PositionsApplyAndWidthsOutsideTheRangeAreSkipped)
{
    ColumnEntry entries[kChannelColumnCount];
    Defaults(entries);
    // Swap columns 0 and 2; column 2 asks for 2000 pixels; column 4 hidden.
    entries[0].position = 2;
    entries[2] = ColumnEntry{2000, 0};
    entries[4].width = 0;
    entries[7].width = 321;
    Store(entries, kChannelColumnCount);
    Load(report_);
    EXPECT_EQ(Width(2), 150) << "width 2000 is not applied";
    EXPECT_EQ(Width(7), 321);
    EXPECT_EQ(Width(4), 0);
    std::vector<int> expected = {2, 1, 0, 3};
    for (int i = 5; i < kChannelColumnCount; ++i)
        if (kChannelColumns[i].defaultWidth > 0)
            expected.push_back(i);
    EXPECT_EQ(ExportOrder(report_), expected) << "the hidden column is left out";

    // Even a full auto-size keeps column 4 at width 0 while the visible columns get a width.
    list_.AutoSizeColumns(true);
    EXPECT_EQ(Width(4), 0) << "auto-size leaves hidden columns hidden";
    EXPECT_GT(Width(0), 0);
}

// Two saved entries cover columns 0 and 1: widths 60 and 70, and positions 1 and 0, which swap the
// first two. Every other column keeps its table entry.
TEST_F(ColumnSettingsTest, ShortValueFillsTheLeadingEntries)
{
    ColumnEntry entries[2] = {{60, 1}, {70, 0}};
    Store(entries, 2);
    Load(report_);
    EXPECT_EQ(Width(0), 60);
    EXPECT_EQ(Width(1), 70);
    std::vector<int> order = ExportOrder(report_);
    ASSERT_EQ(order.size(), DefaultColumns().size());
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 0);
}

// The block ends the saving store before the file is read back with the profile API.
TEST_F(ColumnSettingsTest, SavingWritesWidthAndPositionOfEveryColumn)
{
    report_.SetPrimarySortKey(4099);
    {
        ConfigStore save(ConfigStore::Save, path_.c_str());
        report_.LoadSaveColumns(save);
    }
    wchar_t text[1024] = {};
    GetPrivateProfileStringW(L"General", L"Columns", L"", text, 1024, path_.c_str());
    const std::wstring columns = text;
    // Each byte is written as two hex digits and a space, four bytes per column, with the last
    // space dropped. That gives count × 4 × 3 − 1 characters; the first 12 characters are column
    // 0's entry.
    EXPECT_EQ(columns.substr(0, 12), L"96 00 00 00 ");
    EXPECT_EQ(columns.size(), static_cast<size_t>(kChannelColumnCount * 4 * 3 - 1));
    EXPECT_EQ(GetPrivateProfileIntW(L"General", L"Sort", -1, path_.c_str()), 4099);

    // And a fresh report reads the same layout back.
    ChannelReport commandLine(&settings_);
    commandLine.Init();
    Load(commandLine);
    EXPECT_EQ(commandLine.State().entries[16].width, 350);
    EXPECT_EQ(commandLine.PrimarySortKey(), 4099);
}

// A report without a list view starts from the table's default columns.
TEST_F(ColumnSettingsTest, CommandLineModeExportsVisibleColumnsInSavedOrder)
{
    ChannelReport commandLine(&settings_);
    commandLine.Init();
    EXPECT_EQ(ExportOrder(commandLine), DefaultColumns());

    // Positions run in reverse, and width 100 also shows the columns the table hides by default.
    // So the expected order is every column from last to first, leaving out column 3, which width
    // 0 hides.
    ColumnEntry entries[kChannelColumnCount];
    for (int i = 0; i < kChannelColumnCount; ++i)
        entries[i] = ColumnEntry{100, static_cast<int16_t>(kChannelColumnCount - 1 - i)};
    entries[3].width = 0;
    Store(entries, kChannelColumnCount);
    Load(commandLine);
    std::vector<int> expected;
    for (int i = kChannelColumnCount - 1; i >= 0; --i)
        if (i != 3)
            expected.push_back(i);
    EXPECT_EQ(ExportOrder(commandLine), expected);
}

// ---- The scan and the rows together ----------------------------------------------

TEST_F(ListViewTest, RescanRemovesTheRowOfAVanishedChannelAndMergesItBackWhenItReturns)
{
    TestFolder folder(L"rescan");
    // Only the name is set, so every other field takes the service's default.
    auto named = [](const wchar_t* name) {
        ChannelSpec spec;
        spec.name = name;
        return spec;
    };
    ASSERT_TRUE(UseState(folder, {named(L"Alpha"), named(L"Bravo"), named(L"Charlie")}));
    report_.ScanChannels(session_);
    list_.Refresh(true);
    EXPECT_EQ(RowOrder(), (std::vector<int>{0, 1, 2}));

    ASSERT_TRUE(UseState(folder, {named(L"Alpha"), named(L"Charlie")}));
    report_.ScanChannels(session_);
    list_.Refresh(false);
    // The item indices stay 0 and 2: Charlie keeps its index while Bravo's row goes.
    EXPECT_EQ(RowOrder(), (std::vector<int>{0, 2}));

    ASSERT_TRUE(UseState(folder, {named(L"Alpha"), named(L"Bravo"), named(L"Charlie")}));
    report_.ScanChannels(session_);
    list_.Refresh(false);
    // The returning Bravo takes item index 1 again, and its row is merged back between Alpha and
    // Charlie.
    EXPECT_EQ(RowOrder(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(window_.RowText(1, kColChannelName), L"Bravo");
}

// ---- Quick filter --------------------------------------------------------------

TEST_F(ListViewTest, QuickFilterHidesItemsWithoutAMatchingCell)
{
    // Item 0 matches "kernel" by name, and item 2 matches it only through its publisher.
    Add(L"Microsoft-Windows-Kernel/Operational", 1);
    Add(L"Application", 2);
    Add(L"Setup", 3);
    report_.ChannelAt(2)->publisher = L"kernel-helper";
    // Isolation "System" everywhere, so no cell says Application by default.
    for (int i = 0; i < 3; ++i)
        report_.ChannelAt(i)->isolation = 1;
    // Cases: a single string matches without regard to case. With kFindWords an item needs only
    // one matching word, since Application matches "appl" and Setup matches "setup". The whole
    // "appl setup" string matches nothing. kFindStrings splits at commas and trims the spaces.
    // Empty text shows every item.
    settings_.useQuickFilter = 1;
    struct Case {
        const wchar_t* text;
        int findMode;
        std::vector<int> rows;
    } cases[] = {
        {L"KERNEL", QuickFilterParams::kFindOneString, {0, 2}},
        {L"appl setup", QuickFilterParams::kFindWords, {1, 2}},
        {L"appl setup", QuickFilterParams::kFindOneString, {}},
        {L" nothing , setup ", QuickFilterParams::kFindStrings, {2}},
        {L"", QuickFilterParams::kFindOneString, {0, 1, 2}},
    };
    for (const Case& k : cases) {
        wcscpy(settings_.quickFilter.text, k.text);
        settings_.quickFilter.findMode = k.findMode;
        report_.ApplyQuickFilter();
        // Emptying the rows first makes the refresh list the shown items in index order, so the
        // expected rows are plain index lists.
        list_.DeleteAllRows();
        list_.Refresh(false);
        EXPECT_EQ(RowOrder(), k.rows) << ToUtf8(k.text);
    }
}

}  // namespace
