/*
 * Stores a report's items as fixed-size records in a GrowArray, with their long texts in a
 * TextPool; each record's ops table supplies its cell text, destruction and text copying.
 * SetColumnTable must come before Init, which builds the column definitions indexed by column
 * number, the column state and the four work buffers. ParseColumnList resolves names through
 * ColumnByTitle. BuildExportColumns turns either the chosen columns or the visible layout into the
 * export order.
 */
#include "report/report_model.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "settings/language_file.h"
#include "util/dpi.h"
#include "util/strings.h"

// ---- ColumnState --------------------------------------------------------------

void ColumnState::Create(int columnCount)
{
    // The clamp keeps count within entries; a negative count gives an empty state.
    if (columnCount > kMaxReportColumns)
        columnCount = kMaxReportColumns;
    if (columnCount < 0)
        columnCount = 0;
    memset(entries, 0, sizeof(entries));
    count = columnCount;
    for (int i = 0; i < count; ++i) {
        entries[i].width = 100;
        entries[i].position = static_cast<int16_t>(i);
    }
}

bool ColumnState::HasDuplicateFirstPosition() const
{
    int atZero = 0;
    for (int i = 0; i < count; ++i)
        if (entries[i].position == 0)
            ++atZero;
    // One entry at position 0 is expected; two or more is the case LoadSaveColumns rejects.
    return atZero >= 2;
}

// ---- ReportModel: life cycle ---------------------------------------------------

ReportModel::ReportModel() = default;

ReportModel::~ReportModel()
{
    FreeItems();
    for (wchar_t*& buffer : workBuffers_) {
        free(buffer);
        buffer = nullptr;
    }
}

void ReportModel::SetColumnTable(const ColumnDef* table, int count)
{
    columnTable_ = table;
    columnTableCount_ = count;
}

int ReportModel::Init()
{
    // Init may run again: earlier items are destroyed first, and the record size is taken anew
    // from ItemSize.
    FreeItems();
    itemSize_ = ItemSize();
    items_.SetRecordSize(itemSize_);

    memset(columns_, 0, sizeof(columns_));
    columnCount_ = 0;
    for (int i = 0; i < columnTableCount_; ++i) {
        const ColumnDef& source = columnTable_[i];
        // Entries with a column number outside 0 .. kMaxReportColumns - 1 are dropped. The slot
        // comes from the entry's column field, not its table position, so a later duplicate
        // overwrites an earlier one.
        if (source.column < 0 || source.column >= kMaxReportColumns)
            continue;
        ColumnDef& column = columns_[source.column];
        column = source;
        if (source.titleNumber != 0) {
            // Both title forms come from the language strings; the built-in one is selected by
            // setting UntranslatedFlag on the number.
            column.titleText = Text(source.titleNumber);
            column.untranslatedTitle = Text(source.titleNumber | UntranslatedFlag);
        } else {
            // A null title becomes "" so that ColumnByTitle and the writers get a string to
            // compare.
            if (!column.titleText)
                column.titleText = L"";
            column.untranslatedTitle = column.titleText;
        }
        // columnCount_ ends one past the highest column number seen. For example, entries 0, 1 and
        // 5 give 6 columns, with 2 to 4 left as zeroed definitions.
        if (source.column + 1 > columnCount_)
            columnCount_ = source.column + 1;
    }

    items_.SetStep(32);
    columnState_.Create(columnCount_);
    // A column whose default width is 0 starts hidden, also when a saved
    // layout from before it existed names fewer columns.
    for (int i = 0; i < columnCount_; ++i)
        if (columns_[i].defaultWidth == 0)
            columnState_.entries[i].width = 0;
    exportColumnCount_ = 0;

    // These options return to their defaults on every Init, replacing whatever an owner set before
    // it.
    reuseVanishedSlots = true;
    resortAfterRefresh = true;
    selectFirstAfterRefresh = true;
    exportHeaderLine = true;

    // Buffers kept from an earlier Init are reused, and only missing ones are allocated. A failed
    // allocation returns 0 and leaves the later buffers null.
    for (wchar_t*& buffer : workBuffers_) {
        if (!buffer)
            buffer = static_cast<wchar_t*>(calloc(static_cast<size_t>(kReportTextChars), sizeof(wchar_t)));
        if (!buffer)
            return 0;
    }
    return 1;
}

int ReportModel::DefaultColumnWidth(int column) const
{
    // column is not checked; it must be below kMaxReportColumns.
    return ScaleToDpi(columns_[column].defaultWidth, dpi_);
}

void ReportModel::FreeItems()
{
    for (int i = 0; i < items_.Count(); ++i) {
        ReportItem* item = static_cast<ReportItem*>(items_.At(i));
        // A record without an ops table has no destroy to call.
        if (item && item->ops)
            item->Destroy();
    }
    items_.Free();
    texts_.Clear();
}

const wchar_t* ReportModel::Title()
{
    return titleNumber ? Text(titleNumber) : L"";
}

const wchar_t* ReportModel::UntranslatedTitle()
{
    // Without a title number this falls back to Title, which is "" in that case.
    return titleNumber ? Text(titleNumber | UntranslatedFlag) : Title();
}

// ---- Items --------------------------------------------------------------------

ReportItem* ReportModel::ItemAt(int index)
{
    return static_cast<ReportItem*>(items_.At(index));
}

int ReportModel::IndexOf(const ReportItem* item) const
{
    // The index is derived from the byte offset inside the item block, so item must point into
    // items_. For example, with itemSize_ 48, a record at offset 144 is item 3.
    return static_cast<int>((reinterpret_cast<const char*>(item) - static_cast<const char*>(items_.Data())) /
                            itemSize_);
}

ReportItem* ReportModel::AddItem(const ReportItem* record)
{
    // The texts first: a record whose texts cannot be kept is not stored.
    void* copy = malloc(static_cast<size_t>(itemSize_));
    if (!copy)
        return nullptr;
    memcpy(copy, record, static_cast<size_t>(itemSize_));
    ReportItem* fresh = static_cast<ReportItem*>(copy);
    // storeTexts works on the heap copy, so a failure leaves the stored records untouched and only
    // the copy is freed.
    if (fresh->ops && fresh->ops->storeTexts && !fresh->ops->storeTexts(fresh, texts_)) {
        free(copy);
        return nullptr;
    }
    ReportItem* stored = nullptr;
    // The first vanished slot is overwritten in place and keeps its old image index, so the row's
    // icon stays as it was.
    if (reuseVanishedSlots) {
        for (int i = 0; i < items_.Count() && !stored; ++i) {
            ReportItem* slot = ItemAt(i);
            if (!slot->IsVanished())
                continue;
            const int32_t image = slot->image;
            memcpy(static_cast<void*>(slot), fresh, static_cast<size_t>(itemSize_));
            slot->image = image;
            stored = slot;
        }
    }
    // Append copies the record; if it fails, stored stays null and null is returned. Appended rows
    // get image -1 because their icon is not yet known.
    if (!stored && items_.Append(fresh)) {
        stored = ItemAt(items_.Count() - 1);
        stored->image = -1;
    }
    // The array holds its own copy whichever path stored the record, so the temporary is freed
    // here.
    free(copy);
    return stored;
}

void ReportModel::ClearItems()
{
    items_.Truncate(0);
    texts_.Clear();
}

bool ReportModel::AdoptItems(GrowArray& records, TextPool& texts)
{
    // Adopting only into an empty array means no existing record is lost in the swap. If Swap
    // refuses, nothing changes.
    if (items_.Count() != 0 || !items_.Swap(records))
        return false;
    texts_.TakeFrom(texts);
    // No row has shown the adopted records yet, so their image is unknown.
    for (int i = 0; i < items_.Count(); ++i)
        ItemAt(i)->image = -1;
    return true;
}

void ReportModel::ReserveItems(int total)
{
    const int count = items_.Count();
    // Nothing is done when the block already holds total records or when Init has not set a record
    // size.
    if (total <= items_.Capacity() || itemSize_ <= 0)
        return;
    // GrowArray grows only by storing: store a blank record at the last slot
    // wanted (one allocation for all the steps), then drop the count again.
    void* blank = calloc(1, static_cast<size_t>(itemSize_));
    if (!blank)
        return;
    items_.SetAt(total - 1, blank);
    items_.Truncate(count);
    free(blank);
}

ReportItem* ReportModel::FindItem(const ReportItem* candidate)
{
    for (int i = 0; i < items_.Count(); ++i) {
        ReportItem* item = ItemAt(i);
        if (SameItem(candidate, item))
            return item;
    }
    return nullptr;
}

const wchar_t* ReportModel::CellText(const ReportItem* item, int column, wchar_t* buffer) const
{
    // Clearing buffer first means a cellText that writes nothing yields ""; a null result also
    // becomes "".
    buffer[0] = L'\0';
    const wchar_t* text = item->ops->cellText(item, column, buffer, *this);
    return text ? text : L"";
}

bool ReportModel::ItemMatchesFind(const ReportItem* item, const wchar_t* part, bool matchCase, bool wholeCell)
{
    if (!part)
        part = L"";
    // Work buffer 2 is used here, so a caller's texts in buffers 0, 1 and 3 survive this call.
    wchar_t* buffer = workBuffers_[2];
    for (int column = 0; column < columnCount_; ++column) {
        if (!IsColumnSearchable(column))
            continue;
        const wchar_t* text = CellText(item, column, buffer);
        bool hit;
        if (wholeCell)
            hit = matchCase ? wcscmp(text, part) == 0 : EqualTextNoCase(text, part);
        else
            hit = (matchCase ? FindPart(text, part) : FindPartNoCase(text, part)) >= 0;
        if (hit)
            return true;
    }
    return false;
}

// ---- Columns ------------------------------------------------------------------

void ReportModel::ReadColumnLayout()
{
    if (!display_)
        return;
    // The display reads into a copy, so a false return leaves columnState_ as it was.
    ColumnState read = columnState_;
    if (display_->ReadColumnLayout(&read))
        columnState_ = read;
}

void ReportModel::ChooseExportColumns(const int* columns, int count)
{
    chosenColumnCount_ = 0;
    // Invalid column numbers are skipped, not kept as gaps. For example, {3, 99, 0} with 10
    // columns chooses 3 then 0.
    for (int i = 0; i < count && i < kMaxReportColumns; ++i)
        if (columns[i] >= 0 && columns[i] < columnCount_)
            chosenColumns_[chosenColumnCount_++] = columns[i];
}

int ReportModel::ColumnByTitle(const wchar_t* title) const
{
    if (!title || !title[0])
        return -1;
    // In the whole-title pass the last matching column wins.
    int found = -1;
    for (int c = 0; c < columnCount_; ++c)
        if (EqualTextNoCase(columns_[c].titleText, title) || EqualTextNoCase(columns_[c].untranslatedTitle, title))
            found = c;
    if (found >= 0)
        return found;
    // first is where the later-added columns begin; 0 or a value not below columnCount_ makes all
    // columns one group. For example, with 5 of 8 columns, a part found in columns 2 and 6 returns
    // 2.
    const int first = partialTitleColumns_ > 0 && partialTitleColumns_ < columnCount_ ? partialTitleColumns_
                                                                                      : columnCount_;
    auto lastPartMatch = [&](int from, int to) {
        int match = -1;
        for (int c = from; c < to; ++c)
            if (FindPartNoCase(columns_[c].titleText, title) >= 0 ||
                FindPartNoCase(columns_[c].untranslatedTitle, title) >= 0)
                match = c;
        return match;
    };
    found = lastPartMatch(0, first);
    return found >= 0 ? found : lastPartMatch(first, columnCount_);
}

int ReportModel::ParseColumnList(const wchar_t* list, int* columns, int capacity, wchar_t* unknown,
                                 int unknownSize) const
{
    if (!list)
        list = L"";
    int count = 0;
    const wchar_t* start = list;
    for (;;) {
        const wchar_t* end = start;
        while (*end && *end != L',')
            ++end;
        const wchar_t* first = start;
        const wchar_t* last = end;
        while (first < last && *first == L' ')
            ++first;
        while (last > first && last[-1] == L' ')
            --last;
        constexpr int kEntryChars = 1024;
        wchar_t entry[kEntryChars];
        // Entries longer than 1023 characters are cut, so unknown receives the cut form.
        const int length = last - first < kEntryChars - 1 ? static_cast<int>(last - first) : kEntryChars - 1;
        wmemcpy(entry, first, static_cast<size_t>(length));
        entry[length] = L'\0';

        int column = -1;
        // An empty entry is not a number and goes to ColumnByTitle, which returns -1 for it. As a
        // result, "a,,b" or a trailing comma fails with an empty unknown.
        bool number = length > 0;
        for (int i = 0; i < length; ++i)
            number = number && entry[i] >= L'0' && entry[i] <= L'9';
        if (number) {
            // More than four digits is rejected instead of converted. For example, "0003" is
            // column 3, while "00003" names no column.
            column = length <= 4 ? _wtoi(entry) : -1;
            if (column >= columnCount_)
                column = -1;
        } else {
            column = ColumnByTitle(entry);
        }
        if (column < 0) {
            CopyBounded(unknown, entry, unknownSize);
            return -1;
        }
        // Entries past capacity are still checked but not stored, and the returned count is that
        // of the stored ones.
        if (count < capacity)
            columns[count++] = column;
        if (!*end)
            return count;
        start = end + 1;
    }
}

void ReportModel::BuildExportColumns()
{
    // Chosen columns are written as chosen, including repeats and hidden columns.
    if (chosenColumnCount_ > 0) {
        memcpy(exportColumns_, chosenColumns_, sizeof(int) * static_cast<size_t>(chosenColumnCount_));
        exportColumnCount_ = chosenColumnCount_;
        return;
    }
    ReadColumnLayout();
    int positions[kMaxReportColumns];
    for (int c = 0; c < columnCount_; ++c) {
        const int width = columnState_.entries[c].width;
        int position = columnState_.entries[c].position;
        // Hidden columns, with width 0 or less, get -1. Positions are clamped to 0 .. columnCount_
        // - 1.
        if (width <= 0) {
            positions[c] = -1;
            continue;
        }
        if (position < 0)
            position = 0;
        if (position > columnCount_ - 1)
            position = columnCount_ - 1;
        positions[c] = position;
    }
    exportColumnCount_ = 0;
    // Each position is scanned for the columns at it. Columns sharing a position are written in
    // column-number order, and an unused position writes nothing. For example, positions {1, -1,
    // 0} give columns 2, 0.
    for (int p = 0; p < columnCount_; ++p)
        for (int c = 0; c < columnCount_; ++c)
            if (positions[c] == p)
                exportColumns_[exportColumnCount_++] = c;
}
