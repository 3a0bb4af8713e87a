// The owner-data list keeps the selection, the focus and the top row with
// their items while its rows are sorted, filtered, refreshed and joined by
// new ones.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "channels/channel_report.h"
#include "report/ui/report_list.h"
#include "settings/app_settings.h"
#include "tests/support/list_window.h"

namespace {

// Items are numbered 0 to 199 and named Item-000 to Item-199, so the quick filter text Item-1
// matches exactly the 100 items from 100 to 199.
constexpr int kItems = 200;

// Public: the table's changes reach in from outside the test.
class RowSelectionTest : public ::testing::Test {
public:
    // Each step needs the one before it. The window's list must exist before the list is bound to
    // it. Columns and image lists come before the single Refresh(true), which runs once all 200
    // items are added. A failed ASSERT here ends SetUp, and the test body is then not run.
    void SetUp() override
    {
        ASSERT_NE(window_.List(), nullptr);
        report_.Init();
        window_.Bind(list_);
        list_.InsertColumns();
        list_.CreateImageLists();
        for (int i = 0; i < kItems; ++i)
            Add(i, L"");
        list_.Refresh(true);
    }

    // Item-NNN with an events count that orders the items otherwise.
    void Add(int number, const wchar_t* suffix)
    {
        wchar_t name[64];
        swprintf(name, 64, L"Item-%03d%ls", number, suffix);
        ChannelRecord record = MakeChannel(name);
        // Since 37 and 100 share no factor, the counts run in a different order from the names.
        // For example, items 1, 2 and 3 get 37, 74 and 11. Only items 0 and 100 get zero.
        record.eventsCount = static_cast<uint64_t>((number * 37) % 100);
        record.eventsCountPresent = 1;
        report_.AddItem(&record);
    }

    int RowOf(int index) { return list_.RowOfItem(index); }

    std::set<int> SelectedItems()
    {
        std::set<int> items;
        HWND list = window_.List();
        // LVM_GETNEXTITEM from -1 searches from the first row and returns -1 after the last
        // selected one. Each row is mapped back to its item through RowParam, so the set compares
        // items, not rows.
        for (int row = -1; (row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0;)
            items.insert(window_.RowParam(row));
        return items;
    }

    int FocusedItem()
    {
        return window_.RowParam(
            static_cast<int>(SendMessageW(window_.List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)));
    }

    int TopItem() { return window_.RowParam(static_cast<int>(SendMessageW(window_.List(), LVM_GETTOPINDEX, 0, 0))); }

    // The flags of every row are cleared first (row -1) so that nothing from an earlier case
    // stays. Row 0 is then made visible to scroll back to the top, and its height is read
    // (LVIR_BOUNDS goes in the left field, as the message requires). The list then scrolls down
    // that many pixels per row: with the top item on row 130 and 17-pixel rows, that is 2210
    // pixels.
    void Select(const std::set<int>& items, int focused, int top)
    {
        list_.SetRowState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (int item : items)
            list_.SetRowState(RowOf(item), LVIS_SELECTED, LVIS_SELECTED);
        list_.SetRowState(RowOf(focused), LVIS_FOCUSED, LVIS_FOCUSED);
        SendMessageW(window_.List(), LVM_ENSUREVISIBLE, 0, FALSE);
        RECT bounds = {LVIR_BOUNDS};
        SendMessageW(window_.List(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&bounds));
        SendMessageW(window_.List(), LVM_SCROLL, 0, RowOf(top) * (bounds.bottom - bounds.top));
    }

    // The members are declared in this order because they are built in declaration order: report_
    // takes settings_'s address, and list_ takes report_.
    AppSettings settings_;
    ListWindow window_;
    ChannelReport report_{&settings_};
    ReportList list_{report_};
};

TEST_F(RowSelectionTest, SelectionFocusAndTopRowStayWithTheirItems)
{
    // Items 100 to 199 pass the quick filter below; none of these has no events.
    const std::set<int> selected = {120, 150, 151, 177};
    const int focused = 151;
    const int top = 130;
    struct Case {
        const char* name;
        std::function<void(RowSelectionTest&)> change;
        int rows;  // after the change
    } cases[] = {
        {"sort by a number", [](RowSelectionTest& t) { t.report_.SortBy(kColEventsCount, false, false); }, kItems},
        {"sort by text, descending",
         [](RowSelectionTest& t) { t.report_.SortBy(kColChannelName, false, false); },
         kItems},
        {"a view filter",
         [](RowSelectionTest& t) {
             // Only items 0 and 100 have no events, so two rows go. None of the kept selection,
             // focus or top item is among them.
             t.settings_.hideChannelsZeroEvents = 1;
             t.list_.Refresh(false);
         },
         kItems - 2},
        {"the quick filter",
         [](RowSelectionTest& t) {
             t.settings_.useQuickFilter = 1;
             wcscpy(t.settings_.quickFilter.text, L"Item-1");
             t.report_.ApplyQuickFilter();
             t.list_.Refresh(false);
         },
         100},
        {"items updated in place",
         [](RowSelectionTest& t) {
             // Steps of 3 touch items 120, 150 and 177 but not 151 or 130. The names, and so the
             // name order, stay the same.
             for (int i = 0; i < kItems; i += 3)
                 t.report_.ChannelAt(i)->eventsCount += 1000;
             t.list_.Refresh(false);
         },
         kItems},
        {"rows arriving before and after the kept ones",
         [](RowSelectionTest& t) {
             // Each new Item-NNNx sorts right after Item-NNN. In name order, 44 of them (those
             // from 0 to 129) come before item 130, whose row moves from 130 to 174.
             for (int i = 0; i < 150; i += 3)
                 t.Add(i, L"x");
             t.list_.Refresh(false);
         },
         kItems + 50},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Every case starts from the same state: filters off and rows in ascending name order,
        // where row n shows item n. Changes made by a case, such as the raised counts, stay in the
        // report for the cases after it.
        settings_.hideChannelsZeroEvents = 0;
        settings_.useQuickFilter = 0;
        list_.Refresh(false);
        report_.SortBy(kColChannelName, true, false);
        Select(selected, focused, top);
        ASSERT_EQ(SelectedItems(), selected);
        ASSERT_EQ(FocusedItem(), focused);
        ASSERT_EQ(TopItem(), top);
        const int topRow = RowOf(top);

        k.change(*this);

        EXPECT_EQ(list_.RowCount(), k.rows);
        // Both counts are checked: the model's rows and the count the owner-data control was
        // given.
        EXPECT_EQ(static_cast<int>(SendMessageW(window_.List(), LVM_GETITEMCOUNT, 0, 0)), k.rows);
        EXPECT_EQ(SelectedItems(), selected);
        EXPECT_EQ(list_.SelectedCount(), static_cast<int>(selected.size()));
        EXPECT_EQ(FocusedItem(), focused);
        EXPECT_EQ(TopItem(), top) << "top row was " << topRow << ", now " << RowOf(top);
        // The rows show their own items' texts.
        for (int item : selected)
            EXPECT_EQ(window_.RowText(RowOf(item), kColChannelName), report_.ChannelAt(item)->name);
    }
}

TEST_F(RowSelectionTest, EverySelectedRowStaysSelectedAndNewRowsArriveUnselected)
{
    // Row -1 selects every row at once.
    list_.SetRowState(-1, LVIS_SELECTED, LVIS_SELECTED);
    report_.SortBy(kColEventsCount, false, false);
    EXPECT_EQ(list_.SelectedCount(), kItems);
    // The new Item-007new becomes item 200, the index that the last check looks for.
    Add(7, L"new");
    list_.Refresh(false);
    EXPECT_EQ(list_.RowCount(), kItems + 1);
    EXPECT_EQ(list_.SelectedCount(), kItems);
    EXPECT_EQ(SelectedItems().count(kItems), 0u) << "the new row is not selected";
}

TEST_F(RowSelectionTest, TypeAheadFindsTheRowByTheStartOfItsName)
{
    report_.SortBy(kColChannelName, true, false);
    NMLVFINDITEMW find = {};
    find.hdr.hwndFrom = window_.List();
    find.hdr.code = LVN_ODFINDITEMW;
    find.iStart = 0;
    find.lvfi.flags = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP;
    // The lowercase item-15 must still find Item-150, the first name in ascending order that
    // starts with it. Item-015 does not start with it.
    find.lvfi.psz = L"item-15";
    // -2 is neither a row nor the not-found answer, so a handler that leaves the result untouched
    // fails the check.
    LRESULT result = -2;
    ASSERT_TRUE(list_.HandleNotify(&find.hdr, &result));
    EXPECT_EQ(result, RowOf(150));
    // The search starts at the last row, Item-199, which does not match, so it must wrap round to
    // find Item-150.
    find.iStart = RowOf(199);
    ASSERT_TRUE(list_.HandleNotify(&find.hdr, &result));
    EXPECT_EQ(result, RowOf(150)) << "wraps to the top";
    find.lvfi.psz = L"nothing";
    ASSERT_TRUE(list_.HandleNotify(&find.hdr, &result));
    EXPECT_EQ(result, -1);
}

}  // namespace
