/*
 * Binds a ReportModel to a list view. Attach registers the list as the model's display, and the
 * destructor unregisters it. The columns come from the model's column array at the model's DPI,
 * and their layout is read into and applied from a ColumnState by display position. Header images
 * mark the sort key, and custom draw asks the model for each cell's colours. Export walks the rows
 * through an item enumerator, and Find Next tests rows through a callback that takes the report
 * and the Find record as context.
 */
#include "report/ui/report_list.h"

#include <stdlib.h>
#include <string.h>

#include "report/report_find.h"
#include "resources/resource.h"
#include "util/containers.h"
#include "util/dpi.h"


ReportList::~ReportList()
{
    // Unregisters only while the model still points at this list, so that another display that
    // took over is left in place.
    if (model_.Display() == this)
        model_.SetDisplay(nullptr);
    free(rows_);
    // The header never owns its image list; the list view owns its small one.
    if (headerImages_)
        ImageList_Destroy(headerImages_);
}

void ReportList::Attach(HWND listView, int descendingImage)
{
    // A new binding starts with no rows and unsorted. The ascending arrow is image 0, the first
    // bitmap CreateImageLists loads.
    list_ = ListView(listView);
    ascendingImage_ = 0;
    descendingImage_ = descendingImage;
    rowCount_ = 0;
    sorted_ = false;
    model_.SetDisplay(this);
}

// ---- Columns ------------------------------------------------------------------

void ReportList::InsertColumns()
{
    if (!list_)
        return;
    for (int i = 0; i < model_.ColumnCount(); ++i) {
        const ColumnDef& def = model_.Column(i);
        LVCOLUMNW column = {};
        column.mask = static_cast<UINT>(def.attributeMask);
        // An alignment of 1 means right-aligned; any other value means left-aligned.
        column.fmt = def.alignment == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.cx = ScaleToDpi(def.defaultWidth, model_.Dpi());
        column.pszText = const_cast<wchar_t*>(def.titleText);
        list_.InsertColumn(i, column);
    }
}

void ReportList::RescaleColumns(int dpi)
{
    // Each current width is converted from the old DPI to the new one. The model takes the new DPI
    // even without a list, so a later InsertColumns scales to it.
    if (list_ && dpi != model_.Dpi()) {
        for (int i = 0; i < model_.ColumnCount(); ++i)
            list_.SetColumnWidth(i, RescaleForDpi(list_.ColumnWidth(i), model_.Dpi(), dpi));
    }
    model_.SetDpi(dpi);
}

void ReportList::AutoSizeColumns(bool useHeader)
{
    for (int i = 0; list_ && i < model_.ColumnCount(); ++i) {
        // Hidden columns, with zero width, are skipped, so autosizing does not show them again.
        if (list_.ColumnWidth(i) <= 0)
            continue;
        list_.SetColumnWidth(i, useHeader ? LVSCW_AUTOSIZE_USEHEADER : LVSCW_AUTOSIZE);
    }
}

void ReportList::CreateImageLists(int imageSize)
{
    if (!list_)
        return;
    smallImages_ = ImageList_Create(imageSize, imageSize, ILC_COLOR24 | ILC_MASK, 1, 1);
    if (smallImages_) {
        // No bitmaps are added: the two images stay blank and only give the rows an image slot.
        ImageList_SetImageCount(smallImages_, 2);
        // The list destroys only the image list it holds at the end.
        HIMAGELIST previous = list_.SetImageList(LVSIL_SMALL, smallImages_);
        if (previous && previous != smallImages_)
            ImageList_Destroy(previous);
    }

    // When both bitmaps load, the up arrow is image 0 and the down arrow image 1. A bitmap that
    // fails to load is skipped, which moves the one after it down by one.
    HIMAGELIST arrows = ImageList_Create(imageSize, imageSize, ILC_COLOR24 | ILC_MASK, 1, 1);
    if (!arrows)
        return;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const int bitmaps[] = {IDB_SORT_UP, IDB_SORT_DOWN};
    for (int id : bitmaps) {
        HBITMAP bitmap = static_cast<HBITMAP>(
            LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, imageSize, imageSize, LR_LOADMAP3DCOLORS));
        if (!bitmap)
            continue;
        // LR_LOADMAP3DCOLORS maps the bitmap's grey to the button face colour, which is then used
        // as the transparent mask colour.
        ImageList_AddMasked(arrows, bitmap, GetSysColor(COLOR_BTNFACE));
        DeleteObject(bitmap);
    }
    if (HWND header = list_.Header())
        SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(arrows));
    // The header holds the new list before the old one goes.
    if (headerImages_)
        ImageList_Destroy(headerImages_);
    headerImages_ = arrows;
}

bool ReportList::ReadColumnLayout(ColumnState* state)
{
    if (!list_)
        return false;
    // A column that cannot be read stays {0, 0}: hidden.
    memset(state->entries, 0, sizeof(state->entries));
    // Only the first state->count entries are filled. Widths and positions are narrowed to 16
    // bits.
    for (int i = 0; i < state->count; ++i) {
        LVCOLUMNW column = {};
        column.mask = LVCF_WIDTH | LVCF_ORDER;
        if (!list_.GetColumn(i, &column))
            continue;
        state->entries[i].width = static_cast<int16_t>(column.cx);
        state->entries[i].position = static_cast<int16_t>(column.iOrder);
    }
    return true;
}

void ReportList::ApplyColumnLayout(const ColumnState& state)
{
    // A state for which HasDuplicateFirstPosition is true is ignored as a whole.
    if (!list_ || state.HasDuplicateFirstPosition())
        return;
    // Goes position by position and picks the first column holding each one; a position no column
    // holds is skipped. Example: {80, 1}, {120, 0} set column 1 to order 0 and width 120, then
    // column 0 to order 1 and width 80.
    for (int p = 0; p < state.count; ++p) {
        int column = -1;
        for (int i = 0; i < state.count; ++i) {
            if (state.entries[i].position == p) {
                column = i;
                break;
            }
        }
        if (column < 0)
            continue;
        LVCOLUMNW lvc = {};
        lvc.mask = LVCF_ORDER;
        lvc.iOrder = p;
        const int width = state.entries[column].width;
        // A width that is negative or at least kUnusedColumnWidth changes the order only.
        if (width >= 0 && width < kUnusedColumnWidth) {
            lvc.mask |= LVCF_WIDTH;
            lvc.cx = width;
        }
        list_.SetColumn(column, lvc);
    }
}

// ---- Sorting ------------------------------------------------------------------

void ReportList::ShowSortKey(int key)
{
    if (!headerImages_ || !list_)
        return;
    HWND header = list_.Header();
    if (!header)
        return;
    const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    // The low bits of key name the column, and kSortDescending chooses the arrow.
    const int sorted = key & kSortColumnMask;
    for (int i = 0; i < count; ++i) {
        HDITEMW item = {};
        item.mask = HDI_FORMAT;
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        const int alignment = item.fmt & HDF_JUSTIFYMASK;
        item.mask = HDI_FORMAT;
        // Each header item is rewritten with only its alignment kept, which takes the arrow off
        // every column other than the sorted one.
        item.fmt = HDF_STRING | alignment;
        if (i == sorted) {
            item.mask |= HDI_IMAGE;
            item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
            item.iImage = (key & kSortDescending) ? descendingImage_ : ascendingImage_;
        }
        SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
}

// ---- Rows ---------------------------------------------------------------------

void ReportList::SetExtendedStyle(DWORD bits, bool on)
{
    if (!list_)
        return;
    const DWORD style = list_.ExtendedStyle();
    list_.SetExtendedStyle(on ? (style | bits) : (style & ~bits));
}

void ReportList::SetFocus()
{
    if (list_)
        ::SetFocus(list_.Handle());
}

LRESULT ReportList::HandleCustomDraw(NMLVCUSTOMDRAW* drawInfo)
{
    switch (drawInfo->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        // Called once at the start of each paint cycle, before any row is drawn.
        model_.BuildExportColumns();
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        // Each row starts uncoloured, so colours saved for one row are not restored into the next.
        cellColoured_ = false;
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const int row = static_cast<int>(drawInfo->nmcd.dwItemSpec);
        ReportItem* item = nullptr;
        RowItem(row, &item);
        // A selected row keeps the selection's colours, which every row's
        // own text colour must stay readable against otherwise.
        const bool selected =
            ListView_GetItemState(drawInfo->nmcd.hdr.hwndFrom, row, LVIS_SELECTED) & LVIS_SELECTED;
        RowColors colors;
        if (item && !selected && model_.CellColors(item, row, drawInfo->iSubItem, &colors)) {
            // The list's own colours are saved only at the first coloured cell of a row. Example:
            // cell 2 coloured and cell 3 not: cell 2 saves the plain colours and sets its own, and
            // cell 3 gets the saved ones back.
            if (!cellColoured_) {
                plainText_ = drawInfo->clrText;
                plainBack_ = drawInfo->clrTextBk;
                cellColoured_ = true;
            }
            drawInfo->clrText = colors.text;
            drawInfo->clrTextBk = colors.back;
        } else if (cellColoured_) {
            drawInfo->clrText = plainText_;
            drawInfo->clrTextBk = plainBack_;
            cellColoured_ = false;
        }
        // CDRF_NEWFONT is needed for the colours set above to be used.
        return CDRF_NEWFONT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}

// ---- Export -------------------------------------------------------------------

namespace {

// The rows of the list (all, or the selected ones) whose items pass the view
// filters, in list order.
class ListedItems : public ExportItems {
public:
    ListedItems(ReportList& list, bool selectedOnly) : list_(list), selectedOnly_(selectedOnly) {}
    const ReportItem* Next() override
    {
        // Loops past rows without an item and items the model's ItemShown rejects; null ends the
        // walk. row_ starts at -1, so the first row looked at is 0.
        for (;;) {
            ReportItem* item = nullptr;
            if (selectedOnly_) {
                item = list_.NextSelectedItem(&row_);
                if (!item)
                    return nullptr;
            } else {
                if (++row_ >= list_.RowCount())
                    return nullptr;
                if (!list_.RowItem(row_, &item))
                    continue;
            }
            if (list_.Model().ItemShown(item, row_))
                return item;
        }
    }

private:
    ReportList& list_;
    bool selectedOnly_;
    int row_ = -1;
};

}  // namespace

int ReportList::SaveToFile(const wchar_t* path, int format, bool noBom, bool selectedOnly)
{
    ListedItems items(*this, selectedOnly);
    return model_.WriteItems(path, format, noBom, items);
}

// ---- Find ---------------------------------------------------------------------

HWND OpenReportFindDialog(ReportList& report, HWND owner)
{
    // The record is a member of the report because the modeless Find dialog keeps using it while
    // it is open.
    FINDREPLACEW& record = report.findRecord;
    record = FINDREPLACEW{};
    record.lStructSize = sizeof(FINDREPLACEW);
    record.hwndOwner = owner;
    record.hInstance = GetModuleHandleW(nullptr);
    // Down preset; Match case and whole-cell cleared on every opening.
    record.Flags = FR_DOWN;
    // The model's search buffer is used directly, so the last search text is shown and the new one
    // is written back into it.
    record.lpstrFindWhat = report.Model().findText;
    record.wFindWhatLen = 255;
    return FindTextW(&record);
}

namespace {

struct RowProbe {
    ReportList* report;
    const FINDREPLACEW* findInfo;
};

// A row without an item never matches. The Match case and whole-word flags are passed on as
// booleans.
bool RowMatchesFind(int row, void* context)
{
    RowProbe* probe = static_cast<RowProbe*>(context);
    ReportItem* item = nullptr;
    if (!probe->report->RowItem(row, &item))
        return false;
    const FINDREPLACEW* find = probe->findInfo;
    return probe->report->Model().ItemMatchesFind(item, find->lpstrFindWhat, (find->Flags & FR_MATCHCASE) != 0,
                                                  (find->Flags & FR_WHOLEWORD) != 0);
}

}  // namespace

bool FindNextInReport(ReportList& report, const FINDREPLACEW* findInfo)
{
    const ListView& list = report.List();
    if (!list || !findInfo)
        return false;
    // The first selected row is the starting row, or -1 when no row is selected; the direction
    // comes from FR_DOWN.
    const int first = list.NextSelected(-1);
    RowProbe probe = {&report, findInfo};
    const int row = FindNextMatchingRow(report.RowCount(), first, (findInfo->Flags & FR_DOWN) != 0,
                                        RowMatchesFind, &probe);
    if (row < 0)
        return false;
    // Row -1 clears the selection of every row before the found row becomes the only selected one.
    report.SetRowState(-1, 0, LVIS_SELECTED);
    list.EnsureVisible(row);
    report.SetRowState(row, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    return true;
}
