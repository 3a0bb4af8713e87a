// Sorting of the report: header clicks, secondary keys, the list order and
// the command-line sort of the item array.
#include "report/report_model.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <algorithm>

#include "util/strings.h"

// Low bits of key pick the column and kSortDescending reverses the result. The item's own Compare
// answers most columns; when it returns kCompareByText, both cell texts are fetched and compared
// case-insensitively instead.
int ReportModel::CompareByKey(int key, const ReportItem* a, const ReportItem* b)
{
    const int column = key & kSortColumnMask;
    int r = a->Compare(column, b);
    if (r == kCompareByText) {
        // The two texts go into separate work buffers so that fetching textB cannot overwrite
        // textA.
        const wchar_t* textA = CellText(a, column, workBuffers_[0]);
        const wchar_t* textB = CellText(b, column, workBuffers_[1]);
        r = CompareTextNoCase(textA, textB);
        // Reduced to -1, 0 or 1, whatever magnitude CompareTextNoCase returns.
        r = r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    return (key & kSortDescending) ? -r : r;
}

// Walks the tie-break columns in order until one tells a and b apart; with no tie-break columns
// every pair counts as equal and 0 comes back.
int ReportModel::CompareTies(const ReportItem* a, const ReportItem* b)
{
    int r = 0;
    for (int i = 0; r == 0 && i < tieBreakCount_; ++i)
        r = CompareByKey(tieBreakColumns_[i], a, b);
    return r;
}

void ReportModel::SetTieBreakColumns(const int* columns, int count)
{
    // Columns beyond kMaxTieBreakColumns are dropped without notice; a count of 0 or less clears
    // the list.
    tieBreakCount_ = 0;
    for (int i = 0; i < count && i < kMaxTieBreakColumns; ++i)
        tieBreakColumns_[tieBreakCount_++] = columns[i];
}

// Row order for the list: the list key, then each secondary key, then the tie-break columns,
// stopping at the first that differs.
int ReportModel::CompareForList(const ReportItem* a, const ReportItem* b)
{
    int r = CompareByKey(listSortKey_, a, b);
    for (int i = 0; r == 0 && i < secondaryKeyCount_; ++i)
        r = CompareByKey(secondaryKeys_[i], a, b);
    return r != 0 ? r : CompareTies(a, b);
}

int ReportModel::ListSortKeys(int* keys, int capacity) const
{
    // Writes the keys in the order CompareForList applies them, stops at capacity and returns how
    // many were written; the assertion ensures kMaxListSortKeys always holds them all.
    static_assert(kMaxListSortKeys >= 1 + kMaxSecondarySortKeys + kMaxTieBreakColumns, "room for every key");
    int count = 0;
    if (count < capacity)
        keys[count++] = listSortKey_;
    for (int i = 0; i < secondaryKeyCount_ && count < capacity; ++i)
        keys[count++] = secondaryKeys_[i];
    for (int i = 0; i < tieBreakCount_ && count < capacity; ++i)
        keys[count++] = tieBreakColumns_[i];
    return count;
}

void ReportModel::SortBy(int key, bool keepDirection, bool addSecondary)
{
    // Picking the column of the last secondary key again flips that key's direction; a new column
    // is appended while there is room and ignored once kMaxSecondarySortKeys are held. The primary
    // key stays the list key.
    if (addSecondary) {
        if (secondaryKeyCount_ > 0 && (secondaryKeys_[secondaryKeyCount_ - 1] & 0xFFFF) == (key & 0xFFFF))
            secondaryKeys_[secondaryKeyCount_ - 1] ^= kSortDescending;
        else if (secondaryKeyCount_ < kMaxSecondarySortKeys)
            secondaryKeys_[secondaryKeyCount_++] = key;
        key = primarySortKey_;
    } else {
        // A plain sort drops every secondary key. Choosing the column already sorted flips its
        // direction unless keepDirection is set: primary 3 ascending and key 3 give 3 |
        // kSortDescending.
        secondaryKeyCount_ = 0;
        if (!keepDirection && (primarySortKey_ & kSortColumnMask) == key)
            key = primarySortKey_ ^ kSortDescending;
        primarySortKey_ = key;
        if (display_)
            display_->ShowSortKey(primarySortKey_);
    }
    listSortKey_ = key;
    if (display_)
        display_->SortRows();
}

void ReportModel::Resort()
{
    // The secondary keys stay as they are: re-adding the primary key as a
    // tie-break would not change the order, only fill the key list.
    if (secondaryKeyCount_ == 0) {
        SortBy(primarySortKey_, true, false);
        return;
    }
    listSortKey_ = primarySortKey_;
    if (display_)
        display_->SortRows();
}

bool ReportModel::AddCommandLineSortKey(const wchar_t* specifier, bool descending)
{
    if (!specifier)
        specifier = L"";
    // Export columns are rebuilt first, so a number counts visible columns in their current
    // display order.
    BuildExportColumns();
    int column = -1;
    const size_t length = wcslen(specifier);
    // One or two leading digits select a visible column by position: "2" picks exportColumns_[2],
    // the third visible column. Parsing stops at the first non-digit, so "1x" means 1. Any other
    // text is looked up as a column title.
    if ((length == 1 || length == 2) && specifier[0] >= L'0' && specifier[0] <= L'9') {
        int n = 0;
        for (const wchar_t* p = specifier; *p >= L'0' && *p <= L'9'; ++p)
            n = n * 10 + (*p - L'0');
        if (n >= 0 && n < exportColumnCount_)
            column = exportColumns_[n];
    } else if (length > 0) {
        const int found = ColumnByTitle(specifier);
        if (found >= 0)
            column = found;
    }
    if (column < 0)
        return false;
    // Once kMaxCommandLineSortKeys are held, further keys are dropped, yet true still comes back
    // because the column was found.
    if (commandLineKeyCount_ < kMaxCommandLineSortKeys)
        commandLineKeys_[commandLineKeyCount_++] = column | (descending ? kSortDescending : 0);
    return true;
}

void ReportModel::SortItemsForExport()
{
    // With no command-line key, the primary key is stored as the only one and stays there for
    // later calls.
    if (commandLineKeyCount_ == 0)
        commandLineKeys_[commandLineKeyCount_++] = primarySortKey_;
    const int count = items_.Count();
    if (count < 2)
        return;

    // Sort indices, then move each record once along the permutation's cycles.
    int* order = static_cast<int*>(malloc(static_cast<size_t>(count) * sizeof(int)));
    // Holds the first record of each cycle while the others move; if either allocation fails the
    // items stay unsorted.
    void* spare = malloc(static_cast<size_t>(itemSize_));
    if (!order || !spare) {
        free(order);
        free(spare);
        return;
    }
    for (int i = 0; i < count; ++i)
        order[i] = i;
    // Command-line keys first, then tie-break columns; secondary list keys play no part. std::sort
    // is not stable, so records equal on every key may land in any order.
    std::sort(order, order + count, [this](int x, int y) {
        const ReportItem* a = ItemAt(x);
        const ReportItem* b = ItemAt(y);
        for (int k = 0; k < commandLineKeyCount_; ++k) {
            const int r = CompareByKey(commandLineKeys_[k], a, b);
            if (r != 0)
                return r < 0;
        }
        return CompareTies(a, b) < 0;
    });

    char* base = static_cast<char*>(items_.Data());
    const size_t size = static_cast<size_t>(itemSize_);
    // order[i] is the old index of the record that belongs at i.
    for (int start = 0; start < count; ++start) {
        // -1 marks a slot already placed. With order {2,0,1}: rec0 goes to spare, slot 0 takes
        // rec2, slot 2 takes rec1, slot 1 takes spare, giving rec2, rec0, rec1.
        if (order[start] == start || order[start] < 0)
            continue;
        memcpy(spare, base + start * size, size);
        int target = start;
        for (;;) {
            const int source = order[target];
            order[target] = -1;
            if (source == start) {
                memcpy(base + target * size, spare, size);
                break;
            }
            memcpy(base + target * size, base + source * size, size);
            target = source;
        }
    }
    free(order);
    free(spare);
}
