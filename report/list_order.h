// The list order of a report's items (ReportModel::CompareForList) for
// a window that keeps its rows as item indexes: a whole sort, and new rows
// merged into rows sorted already. A cell text that a key compares as text
// is computed once per item for the life of the object, not once per
// comparison; the object is meant to live for one sort or one merge.
#pragma once

#include "report/report_model.h"
#include "util/containers.h"

class ListOrder {
public:
    explicit ListOrder(ReportModel& model);
    ~ListOrder();
    ListOrder(const ListOrder&) = delete;
    ListOrder& operator=(const ListOrder&) = delete;

    // -1, 0 or 1 as CompareForList orders items a and b (item indexes).
    int Compare(int a, int b);
    // Sorts item indexes into list order; items equal in every key keep
    // their order.
    void Sort(int* indexes, int count);
    // rows[0 .. count) are in list order and have room for addedCount more;
    // added (sorted) go in after the rows they do not precede, so that
    // rows[0 .. count + addedCount) stay in list order. Few added rows cost
    // a binary search each; many, one pass over both.
    void Merge(int* rows, int count, const int* added, int addedCount);

private:
    // The text of key slot's column for item; a text that could not be
    // kept sits in work buffer `buffer` (0 or 1) until the next call.
    const wchar_t* KeyText(int slot, int item, int buffer);

    ReportModel& model_;
    int keys_[kMaxListSortKeys] = {};
    int keyCount_ = 0;
    // Per key: the texts already computed, by item index (null: not yet).
    const wchar_t** texts_[kMaxListSortKeys] = {};
    TextPool pool_;
};
