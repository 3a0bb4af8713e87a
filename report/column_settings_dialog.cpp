/*
 * Runs a modal dialog that lets the user reorder, show, hide and resize the columns of a report
 * list view. Open copies the report's columns into state_, whose entries hold each column's
 * position and width (width 0 meaning hidden), and computes DPI-scaled default widths. The
 * dialog's own list shows one row per column in position order, and each row's item data holds the
 * report column index. Row moves and check boxes change only the list until OK, when CollectState
 * writes row order and checks back into state_ and Open applies them to the report; width edits go
 * straight into state_.
 */
#include "report/column_settings_dialog.h"

#include "resources/resource.h"
#include "util/dpi.h"
#include "util/strings.h"
#include "util/window_layout.h"

namespace {

// Buffer length for a column title, terminator included.
constexpr int kTitleChars = 256;
// Unscaled width used for a column that has no entry in defaults.
constexpr int kFallbackDefaultWidth = 120;
// Pixel width, not DPI-scaled, given on OK to a checked column whose stored width is 0.
constexpr int kShownAgainWidth = 100;

bool IsChecked(HWND list, int item)
{
    return ListView_GetCheckState(list, item) != 0;
}

void SetChecked(HWND list, int item, bool checked)
{
    // Under LVS_EX_CHECKBOXES, state image 2 draws the checked box and 1 the empty one.
    ListView_SetItemState(list, item, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
}

bool IsSelected(HWND list, int item)
{
    return (ListView_GetItemState(list, item, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

// Returns the report column index kept in the row's item data, or -1 when the row cannot be read.
int ItemColumn(HWND list, int item)
{
    LVITEMW lvi = {};
    lvi.mask = LVIF_PARAM;
    lvi.iItem = item;
    if (!SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lvi)))
        return -1;
    return static_cast<int>(lvi.lParam);
}

}  // namespace

ColumnSettingsDialog::ColumnSettingsDialog() : DialogBase(IDD_COLUMN_SETTINGS) {}

HWND ColumnSettingsDialog::List() const
{
    return GetDlgItem(Handle(), IDC_COLS_LIST);
}

bool ColumnSettingsDialog::Open(const ColumnDef* defaults, int dpi, HWND parent, HWND reportList)
{
    // The column count comes from the report's header; without a header it is 0 and the dialog
    // lists nothing.
    HWND header = reinterpret_cast<HWND>(SendMessageW(reportList, LVM_GETHEADER, 0, 0));
    const int count = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    state_.Create(count, reportList);
    state_.ReadFromList();
    // Fills every slot up to kMaxReportColumns; slots past the report's count, or all of them when
    // defaults is null, get the fallback width scaled.
    for (int c = 0; c < kMaxReportColumns; ++c)
        defaultWidths_[c] =
            ScaleToDpi((defaults && c < state_.Count()) ? defaults[c].defaultWidth : kFallbackDefaultWidth, dpi);

    // The report is changed and repainted only when the dialog ends with OK; focus returns to it
    // either way.
    const bool confirmed = DoModal(parent);
    if (confirmed) {
        state_.ApplyToList();
        InvalidateRect(reportList, nullptr, FALSE);
    }
    SetFocus(reportList);
    return confirmed;
}

INT_PTR ColumnSettingsDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        // Three digits match the 1 to 999 range that OnWidthChanged accepts.
        SendDlgItemMessageW(Handle(), IDC_COLS_WIDTH, EM_LIMITTEXT, 3, 0);
        FillList();
        CenterWindow(Handle(), false);
        // The list has the focus already.
        return FALSE;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->idFrom != IDC_COLS_LIST)
            return 0;
        // A double click toggles the row's check box; the change then arrives as LVN_ITEMCHANGED
        // and updates the Show and Hide buttons.
        if (header->code == NM_DBLCLK) {
            const NMITEMACTIVATE* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
            if (click->iItem >= 0)
                SetChecked(List(), click->iItem, !IsChecked(List(), click->iItem));
            return 0;
        }
        if (header->code == LVN_ITEMCHANGED) {
            const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            const bool nowSelected =
                (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED);
            OnItemChanged(change);
            if (nowSelected) {
                // For a newly selected row the handler also sets 1 as the message result; every
                // other notification returns 0.
                SetMessageResult(1);
                return 1;
            }
        }
        return 0;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (code == EN_CHANGE) {
            // settingWidth_ is set while OnItemChanged fills the box, so that fill is not read
            // back as a user edit.
            if (id == IDC_COLS_WIDTH && !settingWidth_)
                OnWidthChanged();
            return 0;
        }
        // Only notification code 0, a button click or menu command, reaches the buttons below.
        if (code != 0)
            return 0;
        switch (id) {
        // Puts every column back at its own index with its default width and rebuilds the list;
        // the check boxes follow the new widths.
        case IDC_COLS_DEFAULT:
            for (int c = 0; c < state_.Count(); ++c) {
                state_.entries[c].position = static_cast<int16_t>(c);
                state_.entries[c].width = static_cast<int16_t>(DefaultWidth(c));
            }
            FillList();
            break;
        case IDC_COLS_MOVE_UP:
            MoveSelected(true);
            break;
        case IDC_COLS_MOVE_DOWN:
            MoveSelected(false);
            break;
        case IDC_COLS_SHOW:
            CheckSelected(true);
            break;
        case IDC_COLS_HIDE:
            CheckSelected(false);
            break;
        case IDCANCEL:
            EndDialog(Handle(), IDCANCEL);
            break;
        case IDOK:
            // Reads rows and checks into state_ before the dialog closes, while the list still
            // exists.
            CollectState();
            EndDialog(Handle(), IDOK);
            break;
        default:
            return 0;
        }
        return 1;
    }
    default:
        return 0;
    }
}

void ColumnSettingsDialog::FillList()
{
    HWND list = List();
    // Removes all rows and columns first, so a later fill, as from the Default button, starts from
    // an empty list.
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
    }
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES);
    LVCOLUMNW column = {};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = 200;
    column.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));

    // For each position p, the inner loop lists every column whose position is p. A column with a
    // position outside 0 to count-1 is therefore left out, and two columns sharing a position are
    // both listed in index order.
    for (int p = 0; p < state_.Count(); ++p) {
        for (int c = 0; c < state_.Count(); ++c) {
            if (state_.entries[c].position != p)
                continue;
            wchar_t title[kTitleChars] = {};
            LVCOLUMNW source = {};
            source.mask = LVCF_TEXT;
            source.pszText = title;
            source.cchTextMax = kTitleChars - 1;
            // The title is read from the report list itself; a column whose header cannot be read
            // gets no row.
            if (!SendMessageW(state_.ListView(), LVM_GETCOLUMNW, static_cast<WPARAM>(c),
                              reinterpret_cast<LPARAM>(&source)))
                continue;
            LVITEMW item = {};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            // Inserting at the current count appends, keeping rows in position order.
            item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
            item.pszText = title;
            item.lParam = c;
            const int index = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
            if (index < 0)
                continue;
            const bool visible = state_.entries[c].width > 0;
            SetChecked(list, index, visible);
            // Checked again later, a hidden column comes back at its default width.
            if (!visible)
                state_.entries[c].width = static_cast<int16_t>(DefaultWidth(c));
        }
    }
    // Selecting the first row raises LVN_ITEMCHANGED, which sets the button states and the width
    // box for that row.
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetFocus(list);
}

void ColumnSettingsDialog::OnItemChanged(const NMLISTVIEW* change)
{
    // Only state changes on a real row matter; text or data changes are ignored.
    if (!(change->uChanged & LVIF_STATE) || change->iItem < 0)
        return;
    HWND list = List();
    const bool nowSelected = (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED);
    const bool checkChanged = ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) != 0;
    // Show is enabled only for an unchecked row and Hide only for a checked one. They are
    // refreshed when a row becomes selected or when a selected row's check flips.
    if ((nowSelected || checkChanged) && IsSelected(list, change->iItem)) {
        const bool checked = IsChecked(list, change->iItem);
        EnableWindow(GetDlgItem(Handle(), IDC_COLS_SHOW), !checked);
        EnableWindow(GetDlgItem(Handle(), IDC_COLS_HIDE), checked);
    }
    if (!nowSelected)
        return;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // Up is disabled on the first row and Down on the last; with five rows, selecting row 4
    // disables only Down.
    EnableWindow(GetDlgItem(Handle(), IDC_COLS_MOVE_UP), change->iItem != 0);
    EnableWindow(GetDlgItem(Handle(), IDC_COLS_MOVE_DOWN), change->iItem != count - 1);
    const int column = ItemColumn(list, change->iItem);
    if (column >= 0 && column < state_.Count()) {
        // For a hidden column this shows the default width FillList gave it.
        settingWidth_ = 1;
        SetDlgItemInt(Handle(), IDC_COLS_WIDTH, static_cast<UINT>(state_.entries[column].width), FALSE);
        settingWidth_ = 0;
    }
}

void ColumnSettingsDialog::OnWidthChanged()
{
    BOOL valid = FALSE;
    const UINT width = GetDlgItemInt(Handle(), IDC_COLS_WIDTH, &valid, FALSE);
    // Empty, non-numeric or out-of-range text leaves the stored width unchanged.
    if (!valid || width < 1 || width > 999)
        return;
    HWND list = List();
    // With several rows selected, the edit applies to none of them.
    if (SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) != 1)
        return;
    const int item = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    const int column = ItemColumn(list, item);
    if (column >= 0 && column < state_.Count())
        state_.entries[column].width = static_cast<int16_t>(width);
}

// Swaps title, column index, check and selection between rows a and b, so a row's item data always
// names the column its title belongs to.
void ColumnSettingsDialog::SwapItems(int a, int b)
{
    HWND list = List();
    wchar_t textA[kTitleChars] = {}, textB[kTitleChars] = {};
    ListView_GetItemText(list, a, 0, textA, kTitleChars);
    ListView_GetItemText(list, b, 0, textB, kTitleChars);
    const int columnA = ItemColumn(list, a), columnB = ItemColumn(list, b);
    const bool checkedA = IsChecked(list, a), checkedB = IsChecked(list, b);
    const bool selectedA = IsSelected(list, a), selectedB = IsSelected(list, b);

    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = a;
    item.pszText = textB;
    item.lParam = columnB;
    SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    item.iItem = b;
    item.pszText = textA;
    item.lParam = columnA;
    SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    SetChecked(list, a, checkedB);
    SetChecked(list, b, checkedA);
    // Deselect first so the item that ends up selected reports it last.
    const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    if (!selectedB)
        ListView_SetItemState(list, a, 0, both);
    if (!selectedA)
        ListView_SetItemState(list, b, 0, both);
    if (selectedB)
        ListView_SetItemState(list, a, both, both);
    if (selectedA)
        ListView_SetItemState(list, b, both, both);
}

void ColumnSettingsDialog::MoveSelected(bool up)
{
    HWND list = List();
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // Up walks top to bottom and Down bottom to top, so a run of selected rows shifts one step as
    // a block: rows 2 and 3 moving up end at 1 and 2. A selected first row moving up, or last row
    // moving down, stays where it is.
    if (up) {
        for (int i = 1; i < count; ++i)
            if (IsSelected(list, i))
                SwapItems(i, i - 1);
    } else {
        for (int i = count - 2; i >= 0; --i)
            if (IsSelected(list, i))
                SwapItems(i, i + 1);
    }
    // Scrolls the first selected row into view.
    const int selected = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (selected >= 0)
        SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(selected), FALSE);
}

void ColumnSettingsDialog::CheckSelected(bool check)
{
    HWND list = List();
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // Each check change raises LVN_ITEMCHANGED, so the Show and Hide buttons follow.
    for (int i = 0; i < count; ++i)
        if (IsSelected(list, i))
            SetChecked(list, i, check);
}

void ColumnSettingsDialog::CollectState()
{
    HWND list = List();
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // The row index becomes the column's position; rows beyond state_.Count() or with an unknown
    // column index are skipped.
    for (int i = 0; i < count && i < state_.Count(); ++i) {
        const int column = ItemColumn(list, i);
        if (column < 0 || column >= state_.Count())
            continue;
        ColumnEntry& entry = state_.entries[column];
        entry.position = static_cast<int16_t>(i);
        // An unchecked row hides its column with width 0. A checked row keeps its width, or gets
        // kShownAgainWidth if that width is 0.
        if (!IsChecked(list, i))
            entry.width = 0;
        else if (entry.width == 0)
            entry.width = kShownAgainWidth;
    }
}
