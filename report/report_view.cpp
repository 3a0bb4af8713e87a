/*
 * Binds a report's item records to a Win32 list-view control. The records live in a GrowArray, and
 * each list row's lParam holds its record's index there, which RowItem, custom draw and Refresh
 * use to get from a row back to its item. Refresh marks which items should show, deletes, updates
 * or inserts rows to match, and may resort and select the first row. Per-cell 64-bit text hashes
 * let UpdateRowTexts resend only cells whose text changed. Init must run before rows are built,
 * since it copies the column table given to SetColumnTable, sets the record size and allocates the
 * work buffers. ColumnState and BuildExportColumns track column widths and display order.
 */
#include "report/report_view.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "settings/language_file.h"
#include "util/dpi.h"
#include "util/strings.h"

namespace {

// Bitmap resources that CreateImageLists loads for the header, ascending arrow first.
constexpr int kArrowAscendingBitmap = 133;
constexpr int kArrowDescendingBitmap = 134;

// 64-bit FNV-1a over the code units and the length of a text.
uint64_t TextHash(const wchar_t* text)
{
    uint64_t hash = 0xcbf29ce484222325ULL;
    size_t length = 0;
    for (const wchar_t* p = text; *p; ++p, ++length) {
        // Only the low 16 bits of each code unit are mixed in.
        hash ^= static_cast<uint16_t>(*p);
        hash *= 0x100000001b3ULL;
    }
    hash ^= length;
    hash *= 0x100000001b3ULL;
    return hash;
}

// Hash of an empty text, computed once; InsertRow stores it for a new row's subitem cells, which
// start out blank.
const uint64_t kEmptyTextHash = TextHash(L"");

}  // namespace

// ---- ColumnState --------------------------------------------------------------

void ColumnState::Create(int columnCount, HWND list)
{
    // Clamped into 0..kMaxReportColumns so indexing entries stays in bounds.
    if (columnCount > kMaxReportColumns)
        columnCount = kMaxReportColumns;
    if (columnCount < 0)
        columnCount = 0;
    memset(entries, 0, sizeof(entries));
    count = columnCount;
    listView = list;
    // Defaults: width 100 and each column at its own index in the display order.
    for (int i = 0; i < count; ++i) {
        entries[i].width = 100;
        entries[i].position = static_cast<int16_t>(i);
    }
}

void ColumnState::ReadFromList()
{
    // Cleared first, so a column whose LVM_GETCOLUMNW fails keeps width 0 and position 0. Without
    // a list every entry stays zeroed.
    memset(entries, 0, sizeof(entries));
    if (!listView)
        return;
    for (int i = 0; i < count; ++i) {
        LVCOLUMNW column = {};
        column.mask = LVCF_WIDTH | LVCF_ORDER;
        if (!SendMessageW(listView, LVM_GETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column)))
            continue;
        // Width and order are narrowed to int16_t to fit the entries.
        entries[i].width = static_cast<int16_t>(column.cx);
        entries[i].position = static_cast<int16_t>(column.iOrder);
    }
}

bool ColumnState::HasDuplicateFirstPosition() const
{
    int atZero = 0;
    for (int i = 0; i < count; ++i)
        if (entries[i].position == 0)
            ++atZero;
    // Two or more columns at position 0 mean the positions are not a real order, for instance
    // after failed reads in ReadFromList, and ApplyToList then changes nothing.
    return atZero >= 2;
}

void ColumnState::ApplyToList() const
{
    if (!listView || HasDuplicateFirstPosition())
        return;
    // Goes through display positions 0..count-1 and applies each to the first column stored there;
    // a position no column holds is skipped. Positions {1,0,2} set column 1 to order 0, column 0
    // to 1 and column 2 to 2.
    for (int p = 0; p < count; ++p) {
        int column = -1;
        for (int i = 0; i < count; ++i) {
            if (entries[i].position == p) {
                column = i;
                break;
            }
        }
        if (column < 0)
            continue;
        LVCOLUMNW lvc = {};
        lvc.mask = LVCF_ORDER;
        lvc.iOrder = p;
        const int width = entries[column].width;
        // Widths outside 0..kUnusedColumnWidth-1 leave the column's current width alone and set
        // only its order.
        if (width >= 0 && width < kUnusedColumnWidth) {
            lvc.mask |= LVCF_WIDTH;
            lvc.cx = width;
        }
        SendMessageW(listView, LVM_SETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&lvc));
    }
}

// ---- ReportView: life cycle ---------------------------------------------------

ReportView::ReportView() = default;

ReportView::~ReportView()
{
    // Items are destroyed through their ops before the block and buffers are released.
    FreeItems();
    for (wchar_t*& buffer : workBuffers_) {
        free(buffer);
        buffer = nullptr;
    }
    free(cellHashes_);
    cellHashes_ = nullptr;
    // The header never owns its image list; the list view owns its small one.
    if (headerImages_)
        ImageList_Destroy(headerImages_);
}

void ReportView::SetColumnTable(const ColumnDef* table, int count)
{
    // Only the pointer is kept; Init copies the entries, so the table must still be valid when
    // Init runs.
    columnTable_ = table;
    columnTableCount_ = count;
}

int ReportView::Init(HWND listView, int descendingImage)
{
    // Old items are destroyed while the block still has its old record size, and only then is the
    // new size set.
    FreeItems();
    itemSize_ = ItemSize();
    items_.SetRecordSize(itemSize_);
    // Cached hashes are indexed by item and column, so they are dropped along with the items.
    free(cellHashes_);
    cellHashes_ = nullptr;
    cellHashCapacity_ = 0;

    listView_ = listView;
    memset(columns_, 0, sizeof(columns_));
    columnCount_ = 0;
    // Entries are placed by their column number, not table order; out-of-range numbers are
    // skipped. columnCount_ becomes the highest column plus one, so a table with columns 0 and 2
    // gives 3 columns, with columns_[1] left zeroed.
    for (int i = 0; i < columnTableCount_; ++i) {
        const ColumnDef& source = columnTable_[i];
        if (source.column < 0 || source.column >= kMaxReportColumns)
            continue;
        ColumnDef& column = columns_[source.column];
        column = source;
        // A title number pulls both the translated and the untranslated title from the language
        // texts; otherwise the literal title serves as both, with null turned into "".
        if (source.titleNumber != 0) {
            column.titleText = Text(source.titleNumber);
            column.untranslatedTitle = Text(source.titleNumber | UntranslatedFlag);
        } else {
            if (!column.titleText)
                column.titleText = L"";
            column.untranslatedTitle = column.titleText;
        }
        if (source.column + 1 > columnCount_)
            columnCount_ = source.column + 1;
    }

    ascendingImage_ = 0;
    descendingImage_ = descendingImage;
    items_.SetStep(32);
    columnState_.Create(columnCount_, listView);
    // A column whose default width is 0 starts hidden, also when a saved
    // layout from before it existed names fewer columns.
    for (int i = 0; i < columnCount_; ++i)
        if (columns_[i].defaultWidth == 0)
            columnState_.entries[i].width = 0;
    exportColumnCount_ = 0;

    reuseVanishedSlots = true;
    resortAfterRefresh = true;
    selectFirstAfterRefresh = true;
    exportHeaderLine = true;
    // OnItemAdded reports progress on every 50th added item by default.
    progressInterval = 50;

    const int chars = TextBufferSize();
    // Buffers are reallocated only when the wanted size changed; otherwise the existing ones are
    // kept. A failed allocation returns 0, and buffers already held are freed by the destructor.
    if (chars != workBufferChars_) {
        for (wchar_t*& buffer : workBuffers_) {
            free(buffer);
            buffer = nullptr;
        }
    }
    workBufferChars_ = chars;
    for (wchar_t*& buffer : workBuffers_) {
        if (!buffer)
            buffer = static_cast<wchar_t*>(calloc(static_cast<size_t>(chars), sizeof(wchar_t)));
        if (!buffer)
            return 0;
    }
    return 1;
}

void ReportView::InsertColumns()
{
    if (!listView_)
        return;
    for (int i = 0; i < columnCount_; ++i) {
        const ColumnDef& def = columns_[i];
        LVCOLUMNW column = {};
        // Each column is inserted at its report index, so list column numbers equal report column
        // numbers, which the cell hashes and subitem updates rely on. Alignment 1 means right;
        // anything else means left.
        column.mask = static_cast<UINT>(def.attributeMask);
        column.fmt = def.alignment == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.cx = ScaleToDpi(def.defaultWidth, dpi_);
        column.pszText = const_cast<wchar_t*>(def.titleText);
        SendMessageW(listView_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
}

int ReportView::DefaultColumnWidth(int column) const
{
    return ScaleToDpi(columns_[column].defaultWidth, dpi_);
}

void ReportView::RescaleColumns(int dpi)
{
    // The widths the list shows now are rescaled, so columns the user resized keep their size
    // relative to the new dpi. dpi_ is updated even without a list, so later widths are scaled for
    // the new dpi.
    if (listView_ && dpi != dpi_) {
        for (int i = 0; i < columnCount_; ++i) {
            const int width = static_cast<int>(SendMessageW(listView_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
            SendMessageW(listView_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i),
                         MAKELPARAM(RescaleForDpi(width, dpi_, dpi), 0));
        }
    }
    dpi_ = dpi;
}

void ReportView::CreateImageLists(int imageSize)
{
    if (!listView_)
        return;
    // The small image list starts with two images; the list view takes ownership of it.
    smallImages_ = ImageList_Create(imageSize, imageSize, ILC_COLOR24 | ILC_MASK, 1, 1);
    if (smallImages_) {
        ImageList_SetImageCount(smallImages_, 2);
        // The list destroys only the image list it holds at the end.
        HIMAGELIST previous = reinterpret_cast<HIMAGELIST>(
            SendMessageW(listView_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(smallImages_)));
        if (previous && previous != smallImages_)
            ImageList_Destroy(previous);
    }

    // If this list cannot be created, the header keeps its current arrows.
    HIMAGELIST arrows = ImageList_Create(imageSize, imageSize, ILC_COLOR24 | ILC_MASK, 1, 1);
    if (!arrows)
        return;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const int bitmaps[] = {kArrowAscendingBitmap, kArrowDescendingBitmap};
    for (int id : bitmaps) {
        HBITMAP bitmap = static_cast<HBITMAP>(
            LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, imageSize, imageSize, LR_LOADMAP3DCOLORS));
        // A bitmap that fails to load is skipped, so later arrows move down one index.
        if (!bitmap)
            continue;
        // Pixels of the button face colour become transparent. The image list copies the bitmap,
        // so the loaded bitmap is deleted right after.
        ImageList_AddMasked(arrows, bitmap, GetSysColor(COLOR_BTNFACE));
        DeleteObject(bitmap);
    }
    HWND header = reinterpret_cast<HWND>(SendMessageW(listView_, LVM_GETHEADER, 0, 0));
    if (header)
        SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(arrows));
    // The header holds the new list before the old one goes.
    if (headerImages_)
        ImageList_Destroy(headerImages_);
    headerImages_ = arrows;
}

// ---- Virtual operations: base behaviour ---------------------------------------

GrowArray* ReportView::ItemBlock()
{
    return &items_;
}

void ReportView::FreeItems()
{
    GrowArray* block = ItemBlock();
    // Only records whose ops are set get Destroy called; zeroed records are skipped.
    for (int i = 0; i < block->Count(); ++i) {
        ReportItem* item = static_cast<ReportItem*>(block->At(i));
        if (item && item->ops)
            item->Destroy();
    }
    block->Free();
}

int ReportView::ItemImage(const ReportItem*)
{
    return 0;
}

int ReportView::ItemIndent(const ReportItem*)
{
    return 0;
}

int ReportView::ItemMatchesFind(const ReportItem* item, const FINDREPLACEW* findInfo)
{
    // The whole-word flag means the search text must match the entire cell. Only columns
    // IsColumnSearchable accepts are tried; in the base class that is column 0 alone.
    const bool wholeCell = (findInfo->Flags & FR_WHOLEWORD) != 0;
    const bool matchCase = (findInfo->Flags & FR_MATCHCASE) != 0;
    const wchar_t* part = findInfo->lpstrFindWhat ? findInfo->lpstrFindWhat : L"";
    // The third work buffer is used so the search does not overwrite texts held in the first two
    // by comparisons or row updates.
    wchar_t* buffer = workBuffers_[2];
    for (int column = 0; column < columnCount_; ++column) {
        if (!IsColumnSearchable(column))
            continue;
        const wchar_t* text = CellTextInto(item, column, buffer);
        bool hit;
        if (wholeCell)
            hit = matchCase ? wcscmp(text, part) == 0 : EqualTextNoCase(text, part);
        else
            hit = (matchCase ? FindPart(text, part) : FindPartNoCase(text, part)) >= 0;
        if (hit)
            return 1;
    }
    return 0;
}

const wchar_t* ReportView::Title()
{
    return titleNumber ? Text(titleNumber) : L"";
}

const wchar_t* ReportView::UntranslatedTitle()
{
    return titleNumber ? Text(titleNumber | UntranslatedFlag) : Title();
}

int ReportView::IsItemExported(const ReportItem* item)
{
    return ItemShown(item, 0);
}

void ReportView::OnItemAdded()
{
    // With the default interval of 50, the status bar changes at 50, 100, 150 items, and so on. An
    // interval of 0 or less turns this off and also avoids a modulo by zero.
    if (!statusBar_ || progressInterval <= 0 || items_.Count() % progressInterval != 0)
        return;
    const wchar_t* format = ProgressFormat();
    if (!format || !*format)
        return;
    wchar_t text[256];
    // _snwprintf does not terminate text it truncates, so the last element is set to L'\0' by
    // hand.
    _snwprintf(text, 255, format, items_.Count());
    text[255] = L'\0';
    SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text));
}

const wchar_t* ReportView::ProgressFormat()
{
    return nullptr;
}

int ReportView::TextBufferSize()
{
    return kReportTextChars;
}

int ReportView::ItemOverlay(const ReportItem*)
{
    return -1;
}

int ReportView::SameItem(const ReportItem* candidate, const ReportItem* existing)
{
    return candidate->Matches(existing);
}

ReportItem* ReportView::FindItem(const ReportItem* candidate)
{
    for (int i = 0; i < items_.Count(); ++i) {
        ReportItem* item = ItemAt(i);
        if (SameItem(candidate, item))
            return item;
    }
    return nullptr;
}

void ReportView::LoadItems() {}

int ReportView::IsColumnSearchable(int column)
{
    return column == 0;
}

int ReportView::ItemShown(const ReportItem* item, int)
{
    return item->IsShown();
}

int ReportView::RowExported(const ReportItem* item, int row)
{
    return ItemShown(item, row);
}

int ReportView::CompareItems(int column, const ReportItem* a, const ReportItem* b)
{
    return a->Compare(column, b);
}

void ReportView::ItemColors(const ReportItem*, NMLVCUSTOMDRAW*) {}

const wchar_t* ReportView::ProductName()
{
    return L"";
}

const wchar_t* ReportView::CreatedByText()
{
    return L"";
}

// ---- Items --------------------------------------------------------------------

ReportItem* ReportView::ItemAt(int index)
{
    return static_cast<ReportItem*>(ItemBlock()->At(index));
}

ReportItem* ReportView::AddItem(const ReportItem* record)
{
    // The first vanished slot is overwritten with the whole new record but keeps its previous
    // image value. The count does not change and no progress is reported.
    if (reuseVanishedSlots) {
        for (int i = 0; i < items_.Count(); ++i) {
            ReportItem* slot = ItemAt(i);
            if (!slot->IsVanished())
                continue;
            const int32_t image = slot->image;
            memcpy(static_cast<void*>(slot), record, static_cast<size_t>(itemSize_));
            slot->image = image;
            return slot;
        }
    }
    if (!items_.Append(record))
        return nullptr;
    ReportItem* stored = ItemAt(items_.Count() - 1);
    // Image and overlay stay -1 until InsertRow computes them.
    stored->image = -1;
    stored->overlay = -1;
    OnItemAdded();
    return stored;
}

void ReportView::ReserveItems(int total)
{
    const int count = items_.Count();
    // Nothing to do when capacity is already enough or the record size is not yet set.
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

const wchar_t* ReportView::CellTextInto(const ReportItem* item, int column, wchar_t* buffer)
{
    // Cleared first so an item that writes nothing yields ""; a null return also becomes "".
    buffer[0] = L'\0';
    const wchar_t* text = item->CellText(column, buffer);
    return text ? text : L"";
}

// ---- Rows ---------------------------------------------------------------------

int ReportView::RowItem(int row, ReportItem** item, int* index)
{
    if (!listView_ || row < 0)
        return 0;
    LVITEMW lvi = {};
    lvi.mask = LVIF_PARAM;
    lvi.iItem = row;
    if (!SendMessageW(listView_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lvi)))
        return 0;
    // lParam is the item index that InsertRow stored for the row.
    ReportItem* found = ItemAt(static_cast<int>(lvi.lParam));
    if (!found)
        return 0;
    if (item)
        *item = found;
    if (index)
        *index = static_cast<int>(lvi.lParam);
    return 1;
}

int ReportView::RowCount()
{
    return listView_ ? static_cast<int>(SendMessageW(listView_, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

int ReportView::SelectedCount()
{
    return listView_ ? static_cast<int>(SendMessageW(listView_, LVM_GETSELECTEDCOUNT, 0, 0)) : 0;
}

int ReportView::SingleSelection(int* row, int* index)
{
    if (SelectedCount() != 1)
        return 0;
    // Starting the search at -1 returns the first selected row.
    const int first = static_cast<int>(SendMessageW(listView_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                    MAKELPARAM(LVNI_SELECTED, 0)));
    LVITEMW lvi = {};
    lvi.mask = LVIF_PARAM;
    lvi.iItem = first;
    if (first < 0 || !SendMessageW(listView_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lvi)))
        return 0;
    if (row)
        *row = first;
    if (index)
        *index = static_cast<int>(lvi.lParam);
    return 1;
}

void ReportView::SetRowState(int row, UINT state, UINT mask)
{
    if (!listView_)
        return;
    LVITEMW lvi = {};
    lvi.state = state;
    lvi.stateMask = mask;
    SendMessageW(listView_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&lvi));
}

void ReportView::DeleteAllRows()
{
    if (listView_)
        SendMessageW(listView_, LVM_DELETEALLITEMS, 0, 0);
}

void ReportView::SetRedraw(bool on)
{
    if (listView_)
        SendMessageW(listView_, WM_SETREDRAW, on ? TRUE : FALSE, 0);
}

void ReportView::SetExtendedStyle(DWORD bits, bool on)
{
    if (!listView_)
        return;
    DWORD style = static_cast<DWORD>(SendMessageW(listView_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    style = on ? (style | bits) : (style & ~bits);
    SendMessageW(listView_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style));
}

void ReportView::SetFocus()
{
    if (listView_)
        ::SetFocus(listView_);
}

void ReportView::AutoSizeColumns(bool useHeader)
{
    if (!listView_)
        return;
    for (int i = 0; i < columnCount_; ++i) {
        const int width = static_cast<int>(SendMessageW(listView_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
        // Columns with width 0 are hidden and are skipped, so autosizing does not make them
        // visible again.
        if (width <= 0)
            continue;
        SendMessageW(listView_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i),
                     MAKELPARAM(useHeader ? LVSCW_AUTOSIZE_USEHEADER : LVSCW_AUTOSIZE, 0));
    }
}

// Makes room in the cell-text hashes for item index.
static bool GrowHashes(uint64_t** hashes, int* capacity, int step, int index, int columns)
{
    if (columns <= 0)
        return false;
    // Each item's hash record is columns × 8 bytes, grown in steps until it covers index.
    return GrowBlock(reinterpret_cast<void**>(hashes), capacity, step, index,
                     columns * static_cast<int>(sizeof(uint64_t))) != 0;
}

void ReportView::InsertRow(int index, ReportItem* item)
{
    const int image = ItemImage(item);
    const int overlay = ItemOverlay(item);
    item->image = image;
    item->overlay = overlay;

    wchar_t* buffer = workBuffers_[0];
    const wchar_t* first = CellTextInto(item, 0, buffer);
    LVITEMW lvi = {};
    lvi.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT;
    // At the end, whatever the row count.
    lvi.iItem = INT_MAX;
    lvi.pszText = const_cast<wchar_t*>(first);
    lvi.iImage = image;
    // The row remembers its item index, which is how RowItem and custom draw find the item later.
    lvi.lParam = index;
    lvi.iIndent = ItemIndent(item);
    if (overlay >= 0) {
        lvi.mask |= LVIF_STATE;
        // The overlay index goes into the state's overlay bits, shifted left by 8.
        lvi.state = static_cast<UINT>(overlay) << 8;
        lvi.stateMask = 0x0300;
    }
    const int row = static_cast<int>(SendMessageW(listView_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&lvi)));
    // A failed insert leaves the hashes untouched and sends no subitem texts.
    if (row < 0)
        return;
    // Column 0's text was just sent with the insert, and the other cells of a new row are blank.
    // Seeding the hashes this way makes UpdateRowTexts send only non-empty subitems: for texts
    // "a", "", "x", only column 2 goes out.
    if (GrowHashes(&cellHashes_, &cellHashCapacity_, items_.Step() > 0 ? items_.Step() : 32, index, columnCount_)) {
        uint64_t* hashes = cellHashes_ + static_cast<size_t>(index) * columnCount_;
        hashes[0] = TextHash(first);
        for (int c = 1; c < columnCount_; ++c)
            hashes[c] = kEmptyTextHash;
    }
    UpdateRowTexts(row, item);
}

void ReportView::UpdateRowTexts(int row, const ReportItem* item)
{
    // The item index comes from the pointer's offset in the block, so item must point into items_.
    const int index = static_cast<int>((reinterpret_cast<const char*>(item) - static_cast<const char*>(items_.Data())) /
                                       itemSize_);
    uint64_t* hashes = nullptr;
    // If the hash storage cannot grow, hashes stays null and every column is sent without
    // comparison.
    if (index < cellHashCapacity_ ||
        GrowHashes(&cellHashes_, &cellHashCapacity_, items_.Step() > 0 ? items_.Step() : 32, index, columnCount_))
        hashes = cellHashes_ + static_cast<size_t>(index) * columnCount_;
    wchar_t* buffer = workBuffers_[0];
    for (int c = 0; c < columnCount_; ++c) {
        const wchar_t* text = CellTextInto(item, c, buffer);
        const uint64_t hash = TextHash(text);
        // Cells whose text hash is unchanged are not sent again.
        if (hashes && hashes[c] == hash)
            continue;
        LVITEMW lvi = {};
        lvi.iSubItem = c;
        lvi.pszText = const_cast<wchar_t*>(text);
        SendMessageW(listView_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&lvi));
        if (hashes)
            hashes[c] = hash;
    }
}

void ReportView::UpdateRowImages(int row, ReportItem* item)
{
    const int image = ItemImage(item);
    const int overlay = ItemOverlay(item);
    item->image = image;
    item->overlay = overlay;

    LVITEMW current = {};
    current.mask = LVIF_IMAGE;
    current.iItem = row;
    // The overlay is read only when the item has one; otherwise just the image is compared.
    if (overlay >= 0) {
        current.mask |= LVIF_STATE;
        current.stateMask = 0x0300;
    }
    SendMessageW(listView_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&current));
    const int rowOverlay = static_cast<int>((current.state & 0x0300) >> 8);
    // The row is left alone when nothing differs, which avoids needless updates to the list.
    if (current.iImage == image && (overlay < 0 || overlay == rowOverlay))
        return;
    LVITEMW lvi = {};
    lvi.mask = LVIF_IMAGE;
    lvi.iItem = row;
    lvi.iImage = image;
    if (overlay >= 0) {
        lvi.mask |= LVIF_STATE;
        lvi.state = static_cast<UINT>(overlay) << 8;
        lvi.stateMask = 0x0300;
    }
    SendMessageW(listView_, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&lvi));
}

void ReportView::Refresh(bool final)
{
    const int count = items_.Count();
    for (int i = 0; i < count; ++i) {
        ReportItem* item = ItemAt(i);
        // mark 1 means the item should have a row: it is neither vanished nor filtered out by
        // ItemShown.
        item->mark = (!item->IsVanished() && ItemShown(item, i)) ? 1 : 0;
    }
    if (listView_) {
        // Rows are walked from the end, so deleting one does not shift rows not yet visited. Rows
        // whose item has mark 0 are deleted. Rows that are kept have their item's mark set to 0,
        // so a second row for the same item gets deleted.
        for (int row = RowCount() - 1; row >= 0; --row) {
            ReportItem* item = nullptr;
            if (!RowItem(row, &item))
                continue;
            if (item->mark == 0) {
                SendMessageW(listView_, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
                continue;
            }
            item->mark = 0;
            UpdateRowTexts(row, item);
            UpdateRowImages(row, item);
        }
        // Items still marked 1 have no row yet and are appended at the end.
        for (int i = 0; i < count; ++i) {
            ReportItem* item = ItemAt(i);
            if (item->mark == 1)
                InsertRow(i, item);
        }
    }
    // Resorting and selecting happen only on the final refresh.
    if (!final)
        return;
    if (resortAfterRefresh)
        Resort();
    // Focuses and selects row 0 without clearing other selected rows.
    if (selectFirstAfterRefresh)
        SetRowState(0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
}

void ReportView::UpdateAllRowTexts()
{
    const int rows = RowCount();
    for (int row = 0; row < rows; ++row) {
        ReportItem* item = nullptr;
        if (RowItem(row, &item))
            UpdateRowTexts(row, item);
    }
}

// ---- Columns ------------------------------------------------------------------

void ReportView::BuildExportColumns()
{
    // A column's position comes from the live list when there is one, otherwise from the saved
    // column state. Columns with width 0 or less get -1 and are left out.
    int positions[kMaxReportColumns];
    for (int c = 0; c < columnCount_; ++c) {
        int width = 0;
        int position = 0;
        if (listView_) {
            LVCOLUMNW lvc = {};
            lvc.mask = LVCF_WIDTH | LVCF_ORDER;
            if (SendMessageW(listView_, LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&lvc))) {
                width = lvc.cx;
                position = lvc.iOrder;
            }
        } else {
            width = columnState_.entries[c].width;
            position = columnState_.entries[c].position;
        }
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
    // Columns are collected in position order, and columns sharing a position keep column order.
    // Widths {50,0,80} with positions {1,2,0} give exportColumns_ {2,0} and a count of 2.
    for (int p = 0; p < columnCount_; ++p)
        for (int c = 0; c < columnCount_; ++c)
            if (positions[c] == p)
                exportColumns_[exportColumnCount_++] = c;
}

LRESULT ReportView::HandleCustomDraw(NMLVCUSTOMDRAW* drawInfo)
{
    switch (drawInfo->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        // Rebuilt before every paint, so the export order follows the user's column reordering.
        BuildExportColumns();
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        ReportItem* item = ItemAt(static_cast<int>(drawInfo->nmcd.lItemlParam));
        if (item)
            ItemColors(item, drawInfo);
        // CDRF_NEWFONT tells the list to use the colours ItemColors set for this subitem.
        return CDRF_NEWFONT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}
