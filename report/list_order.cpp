/*
 * Orders report item indexes by the model's list sort keys, for a full sort or for merging new
 * rows. The constructor reads the keys once. Compare walks them in turn, using the item's own
 * comparison and, where that asks for text, a case-insensitive comparison of cell texts. KeyText
 * caches those texts per key and item in texts_ and pool_. Sort and Merge both rest on Compare.
 */
#include "report/list_order.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "util/strings.h"

ListOrder::ListOrder(ReportModel& model) : model_(model)
{
    // keyCount_ is the number the model filled, at most kMaxListSortKeys; only those slots ever
    // get a table, which is why the destructor frees just them.
    keyCount_ = model.ListSortKeys(keys_, kMaxListSortKeys);
}

ListOrder::~ListOrder()
{
    for (int i = 0; i < keyCount_; ++i)
        free(texts_[i]);
}

const wchar_t* ListOrder::KeyText(int slot, int item, int buffer)
{
    const ReportItem* record = model_.ItemAt(item);
    const int column = keys_[slot] & kSortColumnMask;
    if (!texts_[slot]) {
        // A table that cannot be had leaves the texts to each comparison.
        texts_[slot] = static_cast<const wchar_t**>(calloc(static_cast<size_t>(model_.ItemCount()), sizeof(wchar_t*)));
        if (!texts_[slot])
            return model_.CellText(record, column, model_.WorkBuffer(buffer));
    }
    // A reference into the table, so the text computed below is stored for later comparisons of
    // the same item.
    const wchar_t*& text = texts_[slot][item];
    if (!text) {
        const wchar_t* cell = model_.CellText(record, column, model_.WorkBuffer(buffer));
        text = pool_.Add(cell);
        // When the pool cannot copy it, the text is returned uncached from the work buffer and
        // stays valid only until that buffer is next used.
        if (!text)
            return cell;
    }
    return text;
}

int ListOrder::Compare(int a, int b)
{
    const ReportItem* first = model_.ItemAt(a);
    const ReportItem* second = model_.ItemAt(b);
    // A missing item compares equal to everything.
    if (!first || !second)
        return 0;
    for (int slot = 0; slot < keyCount_; ++slot) {
        const int key = keys_[slot];
        int r = first->Compare(key & kSortColumnMask, second);
        if (r == kCompareByText) {
            const wchar_t* textA = KeyText(slot, a, 0);
            // Work buffers 0 and 1 keep two uncached texts from overwriting each other.
            const wchar_t* textB = KeyText(slot, b, 1);
            r = CompareTextNoCase(textA, textB);
            // Clamped to -1, 0 or 1 so that negating it for a descending key stays in range.
            r = r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        if (r != 0)
            return (key & kSortDescending) ? -r : r;
    }
    return 0;
}

void ListOrder::Sort(int* indexes, int count)
{
    std::stable_sort(indexes, indexes + count, [this](int a, int b) { return Compare(a, b) < 0; });
}

void ListOrder::Merge(int* rows, int count, const int* added, int addedCount)
{
    if (addedCount <= 0)
        return;
    // Where each added row goes: after every row it does not precede.
    int* places = static_cast<int*>(malloc(static_cast<size_t>(addedCount) * sizeof(int)));
    if (!places) {
        memcpy(rows + count, added, static_cast<size_t>(addedCount) * sizeof(int));
        return;
    }
    int bits = 0;
    // bits is the number of steps of a binary search over count rows: count 1000 gives 10, since 1
    // << 10 = 1024 is the first power of two above 1000.
    while ((1 << bits) < count + 1 && bits < 31)
        ++bits;
    // Binary searches pay off while addedCount * bits is under count; with 1000 rows that is up to
    // 99 added rows, otherwise one linear pass.
    const bool search = static_cast<long long>(addedCount) * bits < static_cast<long long>(count);
    // low carries over between added rows: they are sorted, so each place is at or after the
    // previous one.
    int low = 0;
    for (int i = 0; i < addedCount; ++i) {
        if (search) {
            int high = count;
            while (low < high) {
                const int middle = low + (high - low) / 2;
                // An equal row sends the search right, so an added row goes after the rows it ties
                // with.
                if (Compare(added[i], rows[middle]) < 0)
                    high = middle;
                else
                    low = middle + 1;
            }
        } else {
            while (low < count && Compare(added[i], rows[low]) >= 0)
                ++low;
        }
        places[i] = low;
    }
    // From the end, so that every row moves once.
    int write = count + addedCount;
    int read = count;
    for (int i = addedCount - 1; i >= 0; --i) {
        // Rows [a, b, c] with x and y placed at 1 and 3: y lands at 4, c and b move to 3 and 2, x
        // lands at 1, giving [a, x, b, c, y].
        while (read > places[i])
            rows[--write] = rows[--read];
        rows[--write] = added[i];
    }
    free(places);
}
