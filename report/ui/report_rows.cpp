// The rows of the owner-data list: the index array, its sorting and
// merging, the selection kept with its items, and the cells the control
// asks for.
#include "report/ui/report_list.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "report/list_order.h"
#include "util/strings.h"

namespace {

// A block of ints freed at the end of its scope.
struct Ints {
    // Allocates room for at least one int even when count is zero or negative. A null data pointer
    // therefore means only that malloc failed, and callers check data before using it.
    explicit Ints(int count) : data(static_cast<int*>(malloc(static_cast<size_t>(count > 0 ? count : 1) * sizeof(int)))) {}
    ~Ints() { free(data); }
    Ints(const Ints&) = delete;
    Ints& operator=(const Ints&) = delete;
    int* data;
};

// True when text begins with part, each character pair compared after FoldAsciiCase. The loop
// stops at the end of part, so an empty part matches any text.
bool StartsWithNoCase(const wchar_t* text, const wchar_t* part)
{
    for (; *part; ++text, ++part) {
        if (FoldAsciiCase(*text) != FoldAsciiCase(*part))
            return false;
    }
    return true;
}

}  // namespace

// A snapshot of the selection, focus and top row, kept by item index rather than by row. After
// rows_ is resorted or rebuilt, ShowRows can then look up each item's new row. It owns both arrays
// and frees them when it goes out of scope.
struct ReportList::Kept {
    ~Kept()
    {
        free(selected);
        free(selectedRows);
    }
    int* selected = nullptr;      // item indexes
    int* selectedRows = nullptr;  // their rows before, ascending
    int selectedCount = 0;
    bool all = false;             // every row was selected
    // Item index of the focused row, or -1 when no row had focus.
    int focused = -1;
    // Row the focus was on before. It is used to clear focus there when its item no longer has a
    // row.
    int focusedRow = -1;
    // Item index shown in the control's top row, or -1.
    int top = -1;
};

// Maps a row to its item through rows_ and returns 1, filling whichever of item and index is
// non-null. It returns 0 for a row outside 0..rowCount_-1 or when the model has no item at that
// index, and then leaves both outputs untouched.
int ReportList::RowItem(int row, ReportItem** item, int* index)
{
    if (row < 0 || row >= rowCount_)
        return 0;
    ReportItem* found = model_.ItemAt(rows_[row]);
    if (!found)
        return 0;
    if (item)
        *item = found;
    if (index)
        *index = rows_[row];
    return 1;
}

// Linear scan of rows_. Returns -1 when the item index has no row, for example when it is filtered
// out.
int ReportList::RowOfItem(int index) const
{
    for (int row = 0; row < rowCount_; ++row)
        if (rows_[row] == index)
            return row;
    return -1;
}

// Advances *row to the next selected row that maps to an item, skipping rows RowItem rejects.
// Start with *row at -1. When it returns null, *row holds the negative value NextSelected gave.
ReportItem* ReportList::NextSelectedItem(int* row)
{
    while ((*row = list_.NextSelected(*row)) >= 0) {
        ReportItem* item = nullptr;
        if (RowItem(*row, &item))
            return item;
    }
    return nullptr;
}

// Succeeds only when exactly one row is selected and that row maps to an item. The outputs are
// written only on success.
int ReportList::SingleSelection(int* row, int* index)
{
    if (SelectedCount() != 1)
        return 0;
    const int first = list_.NextSelected(-1);
    int found = -1;
    if (!RowItem(first, nullptr, &found))
        return 0;
    if (row)
        *row = first;
    if (index)
        *index = found;
    return 1;
}

// Clearing sorted_ makes the next Refresh append new items instead of merging them. The capacity
// of rows_ stays allocated.
void ReportList::DeleteAllRows()
{
    rowCount_ = 0;
    sorted_ = false;
    list_.DeleteAllRows();
}

// Grows rows_ geometrically from at least 64, doubling until count fits. Example: capacity 64 and
// count 200 give 128, then 256. On failure it returns false and leaves rows_ and rowCapacity_ as
// they were.
bool ReportList::ReserveRows(int count)
{
    if (count <= rowCapacity_)
        return true;
    int capacity = rowCapacity_ < 64 ? 64 : rowCapacity_;
    while (capacity < count)
        capacity = capacity > (1 << 29) ? count : capacity * 2;
    int* grown = static_cast<int*>(realloc(rows_, static_cast<size_t>(capacity) * sizeof(int)));
    if (!grown)
        return false;
    rows_ = grown;
    rowCapacity_ = capacity;
    return true;
}

// Records top, focus and selection as item indexes. It returns false only when there is no control
// or no rows, which callers treat as nothing to restore. An allocation failure still returns true
// with selected null and selectedCount 0, so only focus and top come back.
bool ReportList::KeepSelection(Kept* kept)
{
    if (!list_ || rowCount_ == 0)
        return false;
    const int top = list_.TopRow();
    kept->top = top >= 0 && top < rowCount_ ? rows_[top] : -1;
    const int focused = list_.FocusedRow();
    kept->focusedRow = focused >= 0 && focused < rowCount_ ? focused : -1;
    kept->focused = kept->focusedRow >= 0 ? rows_[focused] : -1;
    const int selected = list_.SelectedCount();
    if (selected <= 0)
        return true;
    // The arrays hold min(selected, rowCount_) entries. The walk below stops at both bounds, so it
    // never writes past them.
    const size_t bytes = static_cast<size_t>(selected < rowCount_ ? selected : rowCount_) * sizeof(int);
    kept->selected = static_cast<int*>(malloc(bytes));
    if (!kept->selected)
        return true;
    // When every row is selected, the whole of rows_ is copied and all is set, skipping the
    // per-row walk. selectedRows stays null in this case.
    if (selected >= rowCount_) {
        memcpy(kept->selected, rows_, static_cast<size_t>(rowCount_) * sizeof(int));
        kept->selectedCount = rowCount_;
        kept->all = true;
        return true;
    }
    kept->selectedRows = static_cast<int*>(malloc(bytes));
    if (!kept->selectedRows) {
        free(kept->selected);
        kept->selected = nullptr;
        return true;
    }
    for (int row = list_.NextSelected(-1); row >= 0 && row < rowCount_ && kept->selectedCount < selected;
         row = list_.NextSelected(row)) {
        kept->selectedRows[kept->selectedCount] = row;
        kept->selected[kept->selectedCount++] = rows_[row];
    }
    return true;
}

// Gives the control the new row count, then maps the kept items back to rows. rowOf inverts rows_
// (item index to row, -1 when not shown). The kept selection becomes a sorted list of new rows,
// and focus and top are restored where their items still have rows. Without kept, or when rowOf
// could not be allocated, it only redraws.
void ReportList::ShowRows(int oldCount, const Kept* kept)
{
    if (!list_)
        return;
    // The control keeps its scroll position and draws what it shows anew below.
    list_.SetRowCount(rowCount_, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    const int items = model_.ItemCount();
    Ints rowOf(items);
    if (kept && rowOf.data) {
        for (int i = 0; i < items; ++i)
            rowOf.data[i] = -1;
        for (int row = 0; row < rowCount_; ++row)
            rowOf.data[rows_[row]] = row;
        // Kept indexes are bounds-checked because items may have been removed since the snapshot.
        const auto newRow = [&](int item) { return item >= 0 && item < items ? rowOf.data[item] : -1; };
        Ints wanted(kept->selectedCount);
        int count = 0;
        for (int i = 0; wanted.data && i < kept->selectedCount; ++i) {
            const int row = newRow(kept->selected[i]);
            if (row >= 0)
                wanted.data[count++] = row;
        }
        // ApplySelection merges this list against the ascending before-rows, so it must ascend
        // too.
        std::sort(wanted.data, wanted.data + count);
        ApplySelection(kept, oldCount, wanted.data, count);

        const int focused = newRow(kept->focused);
        if (focused >= 0) {
            list_.SetRowState(focused, LVIS_FOCUSED, LVIS_FOCUSED);
            list_.SetSelectionMark(focused);
        } else if (kept->focusedRow >= 0 && kept->focusedRow < rowCount_) {
            list_.SetRowState(kept->focusedRow, 0, LVIS_FOCUSED);
        }
        const int top = newRow(kept->top);
        // Scrolls by the difference so the same item is on top again. Example: the item is now at
        // row 40 and the control's top is 35, so it scrolls 5.
        if (top >= 0)
            list_.ScrollRows(top - list_.TopRow());
    }
    list_.Invalidate();
}

// Three strategies, chosen to limit per-row calls. Example: with 10 rows, all previously selected
// and 7 wanted, 7 > 5, so it selects everything in one call and deselects the 3 others. If fewer
// than half are wanted, it clears all and selects each wanted row. Otherwise it changes only the
// rows that differ.
void ReportList::ApplySelection(const Kept* kept, int oldCount, const int* wanted, int count)
{
    // Every row, or most rows: all selected, the others taken out.
    if (count > 0 && (count == rowCount_ || (kept->all && count > rowCount_ / 2))) {
        list_.SetRowState(-1, LVIS_SELECTED, LVIS_SELECTED);
        // Runs only when some rows are left out. wanted ascends, so next advances in step with
        // row.
        for (int row = 0, next = 0; row < rowCount_ && count < rowCount_; ++row) {
            if (next < count && wanted[next] == row)
                ++next;
            else
                list_.SetRowState(row, 0, LVIS_SELECTED);
        }
        return;
    }
    if (kept->all) {
        list_.SetRowState(-1, 0, LVIS_SELECTED);
        for (int i = 0; i < count; ++i)
            list_.SetRowState(wanted[i], LVIS_SELECTED, LVIS_SELECTED);
        return;
    }
    // Only the rows whose state differs; both lists ascend.
    const int* before = kept->selectedRows;
    const int beforeCount = before ? kept->selectedCount : 0;
    int i = 0, j = 0;
    // INT_MAX stands for an exhausted list. Example: before {2,5} and wanted {2,6}: row 2 is
    // untouched, 5 is deselected and 6 is selected.
    while (i < beforeCount || j < count) {
        const int old = i < beforeCount ? before[i] : INT_MAX;
        const int now = j < count ? wanted[j] : INT_MAX;
        if (old == now) {
            ++i;
            ++j;
        } else if (old < now) {
            // A before row is deselected only when it lies below both the current and the previous
            // row count.
            if (old < rowCount_ && old < oldCount)
                list_.SetRowState(old, 0, LVIS_SELECTED);
            ++i;
        } else {
            list_.SetRowState(now, LVIS_SELECTED, LVIS_SELECTED);
            ++j;
        }
    }
}

// ListOrder sorts the item indexes by the model. sorted_ then tells Refresh to merge newcomers in
// order.
void ReportList::SortRowArray()
{
    ListOrder order(model_);
    order.Sort(rows_, rowCount_);
    sorted_ = true;
}

void ReportList::SortRows()
{
    Kept kept;
    // The snapshot must come before the sort, because sorting moves items to other rows.
    const bool keep = KeepSelection(&kept);
    SortRowArray();
    ShowRows(rowCount_, keep ? &kept : nullptr);
}

// item->mark serves as scratch: 1 means it should be shown, 2 means it already has a row that
// stays. Every mark is back to 0 before the rows are shown. Existing rows keep their order, and
// newly shown items are appended, or merged when sorted_.
void ReportList::Refresh(bool final)
{
    const int count = model_.ItemCount();
    int shown = 0;
    for (int i = 0; i < count; ++i) {
        ReportItem* item = model_.ItemAt(i);
        // Vanished items are never shown.
        item->mark = (!item->IsVanished() && model_.ItemShown(item, i)) ? 1 : 0;
        shown += item->mark;
    }
    // The same rows: nothing to keep, only the cells to draw again.
    int staying = 0;
    for (int row = 0; row < rowCount_; ++row) {
        const ReportItem* item = rows_[row] < count ? model_.ItemAt(rows_[row]) : nullptr;
        staying += item && item->mark == 1 ? 1 : 0;
    }
    Kept kept;
    // When every row stays and nothing is added, the set is unchanged. The snapshot is skipped and
    // the cells are only redrawn.
    const bool keep = !(staying == rowCount_ && shown == rowCount_) && KeepSelection(&kept);
    const int oldCount = rowCount_;
    int keptRows = 0;
    // Compacts rows_ in place, dropping rows whose item is gone or filtered out. Mark 2 keeps kept
    // items from being counted as new below.
    for (int row = 0; row < rowCount_; ++row) {
        const int index = rows_[row];
        ReportItem* item = index < count ? model_.ItemAt(index) : nullptr;
        if (!item || item->mark != 1)
            continue;
        item->mark = 2;
        rows_[keptRows++] = index;
    }
    rowCount_ = keptRows;
    int added = 0;
    for (int i = 0; i < count; ++i)
        added += model_.ItemAt(i)->mark == 1 ? 1 : 0;
    Ints fresh(added);
    int found = 0;
    for (int i = 0; i < count; ++i) {
        ReportItem* item = model_.ItemAt(i);
        // If fresh could not be allocated, no item is added, but the marks are still reset.
        if (item->mark == 1 && fresh.data)
            fresh.data[found++] = i;
        item->mark = 0;
    }
    // When ReserveRows fails, the new items are left out of this refresh.
    if (found > 0 && ReserveRows(rowCount_ + found)) {
        if (sorted_) {
            ListOrder order(model_);
            // Sorting only the newcomers and merging them with the already ordered rows_ keeps the
            // array ordered without a full resort.
            order.Sort(fresh.data, found);
            order.Merge(rows_, rowCount_, fresh.data, found);
        } else {
            memcpy(rows_ + rowCount_, fresh.data, static_cast<size_t>(found) * sizeof(int));
        }
        rowCount_ += found;
    }
    if (rowCount_ != oldCount || found > 0)
        ShowRows(oldCount, keep ? &kept : nullptr);
    else
        list_.Invalidate();
    // Only the final refresh resorts or selects the first row.
    if (!final)
        return;
    if (model_.resortAfterRefresh)
        model_.Resort();
    if (model_.selectFirstAfterRefresh)
        SetRowState(0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
}

void ReportList::UpdateAllRowTexts()
{
    list_.Invalidate();
}

// ---- What the control asks for ----------------------------------------------------

bool ReportList::HandleNotify(NMHDR* header, LRESULT* result)
{
    // Only notifications from this list's own control are handled. False leaves the others to the
    // caller.
    if (!header || !list_ || header->hwndFrom != list_.Handle())
        return false;
    switch (header->code) {
    case LVN_GETDISPINFOW:
        GetDisplayInfo(reinterpret_cast<NMLVDISPINFOW*>(header));
        *result = 0;
        return true;
    case LVN_ODFINDITEMW:
        *result = FindRow(reinterpret_cast<NMLVFINDITEMW*>(header));
        return true;
    case NM_CUSTOMDRAW:
        *result = HandleCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
        return true;
    default:
        return false;
    }
}

// Fills only the fields the mask asks for, and leaves the request untouched for a row without an
// item. Text is copied within cchTextMax, and the image is also stored on the item.
void ReportList::GetDisplayInfo(NMLVDISPINFOW* info)
{
    LVITEMW& cell = info->item;
    ReportItem* item = nullptr;
    int index = -1;
    if (!RowItem(cell.iItem, &item, &index))
        return;
    if ((cell.mask & LVIF_TEXT) && cell.pszText && cell.cchTextMax > 0)
        CopyBounded(cell.pszText, model_.CellText(item, cell.iSubItem, model_.WorkBuffer(0)), cell.cchTextMax);
    if (cell.mask & LVIF_IMAGE) {
        item->image = model_.ItemImage(item);
        cell.iImage = item->image;
    }
    if (cell.mask & LVIF_INDENT)
        cell.iIndent = 0;
    if (cell.mask & LVIF_PARAM)
        cell.lParam = index;
}

// Type-to-find for the owner-data list: searches the column 0 text from iStart and returns the
// row, or -1. Example: with 10 rows and iStart 7, it checks rows 7 to 9 without LVFI_WRAP, or 7 to
// 9 then 0 to 6 with it.
int ReportList::FindRow(const NMLVFINDITEMW* find)
{
    const LVFINDINFOW& what = find->lvfi;
    // Requests with neither string flag are not handled.
    if (!(what.flags & (LVFI_STRING | LVFI_PARTIAL)) || !what.psz || rowCount_ == 0)
        return -1;
    const bool partial = (what.flags & LVFI_PARTIAL) != 0;
    int start = find->iStart;
    if (start < 0 || start >= rowCount_)
        start = 0;
    const int last = (what.flags & LVFI_WRAP) ? rowCount_ : rowCount_ - start;
    wchar_t* buffer = model_.WorkBuffer(0);
    for (int k = 0; k < last; ++k) {
        const int row = (start + k) % rowCount_;
        ReportItem* item = nullptr;
        if (!RowItem(row, &item))
            continue;
        const wchar_t* text = model_.CellText(item, 0, buffer);
        if (partial ? StartsWithNoCase(text, what.psz) : CompareTextNoCase(text, what.psz) == 0)
            return row;
    }
    return -1;
}
