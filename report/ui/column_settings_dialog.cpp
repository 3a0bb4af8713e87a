/*
 * Lets the user reorder, show, hide and resize a report's columns while working on a copy of its
 * column layout. Open fills state_ from the report's list, works out DPI-scaled default widths and
 * runs the dialog modally. FillList shows one checkable row per column in display order, and each
 * row's item parameter holds its column number. Selecting a row loads that column's width into the
 * edit box, and edits there are written back to state_. Move, Show and Hide change only the list
 * rows. On OK, CollectState turns row order into positions and check marks into widths, and Open
 * then applies state_ to the report.
 */
#include "report/ui/column_settings_dialog.h"

#include "resources/resource.h"
#include "util/dpi.h"
#include "util/strings.h"
#include "util/window_layout.h"

namespace {

constexpr int kTitleChars = 256;
// Width, before DPI scaling, used for slots beyond the report's column table.
constexpr int kFallbackDefaultWidth = 120;
// Width given on OK to a checked column whose stored width is still 0.
constexpr int kShownAgainWidth = 100;

bool IsSelected(const ListView& list, int item)
{
    return (list.RowState(item, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

int ItemColumn(const ListView& list, int item)
{
    LPARAM column = 0;
    // Gives -1 when the row's item parameter cannot be read; callers range-check the result
    // against state_.Count().
    return list.RowParam(item, &column) ? static_cast<int>(column) : -1;
}

}  // namespace

ColumnSettingsDialog::ColumnSettingsDialog() : DialogBase(IDD_COLUMN_SETTINGS) {}

ListView ColumnSettingsDialog::List() const
{
    return ListView(GetDlgItem(Handle(), IDC_COLS_LIST));
}

bool ColumnSettingsDialog::Open(ReportList& report, HWND parent)
{
    // report_ is set only while the dialog runs, so FillList can read the column titles from the
    // report's own list.
    report_ = &report;
    HWND reportList = report.ListViewHandle();
    HWND header = report.List().Header();
    const int count = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    // Sized by the header's item count, so it matches the columns the list actually has; with no
    // header it is 0 and no rows are listed.
    state_.Create(count);
    report.ReadColumnLayout(&state_);
    const ColumnDef* defaults = report.Model().Columns();
    const int columns = report.Model().ColumnCount();
    // All kMaxReportColumns slots are filled, so a default width exists for any column index below
    // that bound.
    for (int c = 0; c < kMaxReportColumns; ++c)
        defaultWidths_[c] = ScaleToDpi(c < columns ? defaults[c].defaultWidth : kFallbackDefaultWidth,
                                       report.Model().Dpi());

    // On cancel, state_ is discarded and the report's columns stay as they were.
    const bool confirmed = DoModal(parent);
    if (confirmed) {
        report.ApplyColumnLayout(state_);
        InvalidateRect(reportList, nullptr, FALSE);
    }
    // Focus goes back to the report list whether or not the dialog was confirmed.
    SetFocus(reportList);
    report_ = nullptr;
    return confirmed;
}

INT_PTR ColumnSettingsDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        // Three characters keep typed widths at 999 or less, which matches the range
        // OnWidthChanged accepts.
        SendDlgItemMessageW(Handle(), IDC_COLS_WIDTH, EM_LIMITTEXT, 3, 0);
        FillList();
        CenterWindow(Handle(), false);
        // The list has the focus already.
        return FALSE;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->idFrom != IDC_COLS_LIST)
            return 0;
        // Double-click toggles the clicked row's check; iItem is negative when the click hits no
        // row.
        if (header->code == NM_DBLCLK) {
            const NMITEMACTIVATE* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
            if (click->iItem >= 0)
                List().SetChecked(click->iItem, !List().IsChecked(click->iItem));
            return 0;
        }
        if (header->code == LVN_ITEMCHANGED) {
            const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            const bool nowSelected =
                (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED);
            OnItemChanged(change);
            if (nowSelected) {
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
            // settingWidth_ is set while OnItemChanged fills the edit box, so that text is not
            // stored back as if the user had typed it.
            if (id == IDC_COLS_WIDTH && !settingWidth_)
                OnWidthChanged();
            return 0;
        }
        // Only button clicks (notification code 0) act; other notifications are ignored.
        if (code != 0)
            return 0;
        switch (id) {
        case IDC_COLS_DEFAULT:
            // Restores identity order and default widths for every column, then rebuilds the rows
            // from that.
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
    const ListView list = List();
    list.DeleteAllRows();
    // Removes every column so that repeated calls, as after Default, do not add more.
    while (list.DeleteColumn(0)) {
    }
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES);
    LVCOLUMNW column = {};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = 200;
    column.pszText = const_cast<wchar_t*>(L"");
    list.InsertColumn(0, column);

    // Each display position in turn picks the entry holding it, so rows come out in display order.
    // A position held by no entry yields no row, and a duplicated position yields several rows.
    for (int p = 0; p < state_.Count(); ++p) {
        for (int c = 0; c < state_.Count(); ++c) {
            if (state_.entries[c].position != p)
                continue;
            wchar_t title[kTitleChars] = {};
            LVCOLUMNW source = {};
            source.mask = LVCF_TEXT;
            source.pszText = title;
            source.cchTextMax = kTitleChars - 1;
            // A column whose title cannot be read gets no row, and CollectState then leaves its
            // entry unchanged.
            if (!report_ || !report_->List().GetColumn(c, &source))
                continue;
            LVITEMW item = {};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = list.Count();
            item.pszText = title;
            // The column number travels in the item parameter, so rows can be moved without losing
            // which column they stand for.
            item.lParam = c;
            const int index = list.InsertRow(item);
            if (index < 0)
                continue;
            const bool visible = state_.entries[c].width > 0;
            list.SetChecked(index, visible);
            // Checked again later, a hidden column comes back at its default width.
            if (!visible)
                state_.entries[c].width = static_cast<int16_t>(DefaultWidth(c));
        }
    }
    // Selecting row 0 raises LVN_ITEMCHANGED, which sets the buttons and the width box for that
    // row.
    list.SetRowState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetFocus(list.Handle());
}

void ColumnSettingsDialog::OnItemChanged(const NMLISTVIEW* change)
{
    // Both the check box and the selection live in item state; other kinds of change are ignored.
    if (!(change->uChanged & LVIF_STATE) || change->iItem < 0)
        return;
    const ListView list = List();
    const bool nowSelected = (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED);
    // The check box is the state image, so a change in those bits means it was toggled.
    const bool checkChanged = ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) != 0;
    if ((nowSelected || checkChanged) && IsSelected(list, change->iItem)) {
        // Show is enabled only for an unchecked row and Hide only for a checked one.
        const bool checked = list.IsChecked(change->iItem);
        EnableWindow(GetDlgItem(Handle(), IDC_COLS_SHOW), !checked);
        EnableWindow(GetDlgItem(Handle(), IDC_COLS_HIDE), checked);
    }
    if (!nowSelected)
        return;
    const int count = list.Count();
    // Move Up is disabled on the first row and Move Down on the last.
    EnableWindow(GetDlgItem(Handle(), IDC_COLS_MOVE_UP), change->iItem != 0);
    EnableWindow(GetDlgItem(Handle(), IDC_COLS_MOVE_DOWN), change->iItem != count - 1);
    const int column = ItemColumn(list, change->iItem);
    if (column >= 0 && column < state_.Count()) {
        settingWidth_ = 1;
        // For a hidden column this shows the default width that FillList stored for it.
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
    const ListView list = List();
    // With several rows selected the box cannot name one column, so nothing is stored.
    if (list.SelectedCount() != 1)
        return;
    const int item = list.NextSelected(-1);
    const int column = ItemColumn(list, item);
    if (column >= 0 && column < state_.Count())
        state_.entries[column].width = static_cast<int16_t>(width);
}

// Exchanges text, column number, check and selection between rows a and b; the rows themselves
// stay in place.
void ColumnSettingsDialog::SwapItems(int a, int b)
{
    const ListView list = List();
    wchar_t textA[kTitleChars] = {}, textB[kTitleChars] = {};
    list.CellText(a, 0, textA, kTitleChars);
    list.CellText(b, 0, textB, kTitleChars);
    const int columnA = ItemColumn(list, a), columnB = ItemColumn(list, b);
    const bool checkedA = list.IsChecked(a), checkedB = list.IsChecked(b);
    const bool selectedA = IsSelected(list, a), selectedB = IsSelected(list, b);

    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = a;
    item.pszText = textB;
    item.lParam = columnB;
    list.SetRow(item);
    item.iItem = b;
    item.pszText = textA;
    item.lParam = columnA;
    list.SetRow(item);
    list.SetChecked(a, checkedB);
    list.SetChecked(b, checkedA);
    // Deselect first so the item that ends up selected reports it last.
    const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    if (!selectedB)
        list.SetRowState(a, 0, both);
    if (!selectedA)
        list.SetRowState(b, 0, both);
    if (selectedB)
        list.SetRowState(a, both, both);
    if (selectedA)
        list.SetRowState(b, both, both);
}

void ColumnSettingsDialog::MoveSelected(bool up)
{
    const ListView list = List();
    const int count = list.Count();
    if (up) {
        // Rows are walked downward from row 1, and each selected row moves after the one above it
        // has already moved. So with rows 2 and 3 selected, they end up at rows 1 and 2; row 0
        // cannot move up.
        for (int i = 1; i < count; ++i)
            if (IsSelected(list, i))
                SwapItems(i, i - 1);
    } else {
        // Mirrors the upward move, walking from the bottom; the last row never moves down.
        for (int i = count - 2; i >= 0; --i)
            if (IsSelected(list, i))
                SwapItems(i, i + 1);
    }
    // Keeps the first selected row in view after the move.
    const int selected = list.NextSelected(-1);
    if (selected >= 0)
        list.EnsureVisible(selected);
}

void ColumnSettingsDialog::CheckSelected(bool check)
{
    const ListView list = List();
    const int count = list.Count();
    // Each SetChecked raises LVN_ITEMCHANGED, which updates Show and Hide for the selected row.
    for (int i = 0; i < count; ++i)
        if (IsSelected(list, i))
            list.SetChecked(i, check);
}

void ColumnSettingsDialog::CollectState()
{
    const ListView list = List();
    const int count = list.Count();
    // A row's index becomes its column's display position, so the third row gets position 2.
    // Columns that have no row keep their entry.
    for (int i = 0; i < count && i < state_.Count(); ++i) {
        const int column = ItemColumn(list, i);
        if (column < 0 || column >= state_.Count())
            continue;
        ColumnEntry& entry = state_.entries[column];
        entry.position = static_cast<int16_t>(i);
        // Unchecked rows store width 0, which hides the column; a checked row still at 0 gets
        // kShownAgainWidth.
        if (!list.IsChecked(i))
            entry.width = 0;
        else if (entry.width == 0)
            entry.width = kShownAgainWidth;
    }
}
