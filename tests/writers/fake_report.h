// A small report with hostile titles and values for the writer tests.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "report/ui/report_list.h"
#include "report/report_model.h"

namespace writers_test {

constexpr int kFakeColumns = 4;

struct FakeItem : ReportItem {
    const wchar_t* cells[kFakeColumns];
    int shown;
};

inline const wchar_t* FakeCellText(const ReportItem* item, int column, wchar_t* buffer, const ReportModel&)
{
    const FakeItem* fake = static_cast<const FakeItem*>(item);
    if (column < 0 || column >= kFakeColumns || !fake->cells[column])
        return L"";
    return fake->cells[column];
}

inline int FakeCompare(const ReportItem*, int, const ReportItem*)
{
    return kCompareByText;
}

const ReportItemOps kFakeOps = {FakeCellText, FakeCompare, nullptr};

// Column 1's title carries a double quote, column 2's markup characters;
// column 3's is longer than the Text File's 18-character title field.
const ColumnDef kFakeColumnTable[kFakeColumns] = {
    {0, 6, 0, 150, 0, L"Channel Name", L"", 1, 20, nullptr},
    {1, 6, 0, 150, 0, L"Quote \"Title\"", L"50", 0, 20, nullptr},
    {2, 6, 0, 150, 0, L"<Less> & More", L"", 1, 4, nullptr},
    {3, 7, 1, 100, 0, L"Oldest Record Number", L"", 0, 6, nullptr},
};

// Tag names come from the built-in titles, which are plain words.
const wchar_t* const kFakeUntranslatedTitles[kFakeColumns] = {
    L"Channel Name", L"Quote Title", L"Less More", L"Oldest Record Number"};

class FakeReport : public ReportModel {
public:
    explicit FakeReport(HWND listView = nullptr)
    {
        SetColumnTable(kFakeColumnTable, kFakeColumns);
        Init();
        list_.Attach(listView, listView ? 1 : 0);
        for (int c = 0; c < kFakeColumns; ++c)
            columns_[c].untranslatedTitle = kFakeUntranslatedTitles[c];
    }

    int ItemSize() override { return static_cast<int>(sizeof(FakeItem)); }
    int ItemShown(const ReportItem* item, int) override { return static_cast<const FakeItem*>(item)->shown; }
    const wchar_t* Title() override { return L"Fake <List> & \"Co\""; }
    const wchar_t* UntranslatedTitle() override { return L"Fake (Report) List"; }
    const wchar_t* ProductName() override { return L"Tallowmere"; }
    const wchar_t* CreatedByText() override { return L"Made by"; }

    void Add(const wchar_t* a, const wchar_t* b = L"", const wchar_t* c = L"", const wchar_t* d = L"",
             int shown = 1)
    {
        FakeItem item = {};
        item.ops = &kFakeOps;
        item.cells[0] = a;
        item.cells[1] = b;
        item.cells[2] = c;
        item.cells[3] = d;
        item.shown = shown;
        AddItem(&item);
    }

    // Only the given columns stay visible, in the given display order.
    void ShowColumns(std::initializer_list<int> visible)
    {
        for (int c = 0; c < kFakeColumns; ++c)
            State().entries[c] = {0, static_cast<int16_t>(c)};
        int16_t position = 0;
        for (int c : visible)
            State().entries[c] = {100, position++};
    }

    // The list that shows the report (no list view unless one was given).
    ReportList& List() { return list_; }

private:
    ReportList list_{*this};
};

} // namespace writers_test
