/*
 * Shows a FleetList as a report-style list view, one row per computer not removed, and keeps the
 * rows in step with it. Each row's lParam holds its computer's index in the fleet, and sorting,
 * updates, selection and custom draw all use that index to get back to the FleetComputer. Fill
 * rebuilds every row, while UpdateComputer and UpdateAll rewrite the texts of rows already there
 * and sort again. Sort passes the kept column and direction to CompareComputers through
 * LVM_SORTITEMS. Create comes first: ApplyDpi, SetFont, Fill, the update methods and the selection
 * methods do nothing when it made no list.
 */
#include "app/window/computers_pane.h"

#include <stdio.h>
#include <string.h>

#include "channels/channel_text.h"
#include "channels/fleet_list.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "util/dpi.h"
#include "util/errors.h"
#include "util/strings.h"

namespace {

// Column titles, indexed by ComputerPaneColumn.
constexpr int kTitles[kPaneColumnCount] = {IDS_PANE_COL_COMPUTER, IDS_PANE_COL_STATE,   IDS_PANE_COL_CHANNELS,
                                           IDS_PANE_COL_AT_RISK,  IDS_PANE_COL_DIFFERS, IDS_PANE_COL_READ_AT};
// Widths at 96 DPI; Create scales them to the window's DPI.
constexpr int kWidths[kPaneColumnCount] = {160, 260, 80, 70, 70, 140};

// Gives -1, 0 or 1 instead of a - b, because the difference of two long longs may overflow and
// cannot be returned as an int.
int Order(long long a, long long b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Joins the two halves into one 64-bit count so that times compare as numbers; high 1 and low 0
// give 4294967296.
long long FileTimeOf(const FILETIME& time)
{
    return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// Reaches CompareRows by pointer through LVM_SORTITEMS. It lives on Sort's stack, which is enough
// because the sort finishes inside that call.
struct SortContext {
    const FleetList* fleet;
    int column;
    bool descending;
};

// The list view passes each row's lParam, which is the computer's fleet index. Descending order
// negates the ascending result.
int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM context)
{
    const SortContext& sort = *reinterpret_cast<const SortContext*>(context);
    const int order = CompareComputers(*sort.fleet, static_cast<int>(a), static_cast<int>(b), sort.column);
    return sort.descending ? -order : order;
}

}  // namespace

// Any state other than read or failed shows as reading.
void ComputerStateText(int state, DWORD error, wchar_t* out, int size)
{
    switch (state) {
    case FleetComputer::kRead:
        CopyBounded(out, Text(IDS_STATE_READ), size);
        return;
    case FleetComputer::kFailed:
        FormatErrorOnOneLine(error, out, size);
        return;
    default:
        CopyBounded(out, Text(IDS_STATE_READING), size);
        return;
    }
}

int CompareComputers(const FleetList& fleet, int a, int b, int column)
{
    const FleetComputer& x = fleet.At(a);
    const FleetComputer& y = fleet.At(b);
    int order = 0;
    switch (column) {
    case kPaneState: {
        // Failures first, by their code, then those being read, then those read.
        const auto rank = [](const FleetComputer& c) {
            return c.state == FleetComputer::kFailed ? 0 : (c.state == FleetComputer::kRead ? 2 : 1);
        };
        order = Order(rank(x), rank(y));
        if (order == 0 && x.state == FleetComputer::kFailed)
            order = Order(x.error, y.error);
        break;
    }
    case kPaneChannels:
        order = Order(x.channels, y.channels);
        break;
    case kPaneAtRisk:
        order = Order(x.atRisk, y.atRisk);
        break;
    case kPaneDiffers:
        order = Order(x.differs, y.differs);
        break;
    case kPaneReadAt:
        order = Order(FileTimeOf(x.readAt), FileTimeOf(y.readAt));
        break;
    default:
        break;
    }
    // Equal keys, and the name column, fall back to a case-insensitive ordinal name comparison.
    // Its results 1, 2 and 3 minus CSTR_EQUAL give -1, 0 and 1.
    if (order == 0)
        order = CompareStringOrdinal(x.name, -1, y.name, -1, TRUE) - CSTR_EQUAL;
    return order;
}

void ComputersPane::Create(HWND parent, int dpi)
{
    dpi_ = dpi;
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 0, 0, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_COMPUTER_LIST)),
                            GetModuleHandleW(nullptr), nullptr);
    if (!list_)
        return;
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    for (int column = 0; column < kPaneColumnCount; ++column) {
        LVCOLUMNW col = {};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        // The three count columns are right-aligned.
        col.fmt = column >= kPaneChannels && column <= kPaneDiffers ? LVCFMT_RIGHT : LVCFMT_LEFT;
        col.cx = ScaleToDpi(kWidths[column], dpi_);
        col.pszText = const_cast<wchar_t*>(Text(kTitles[column]));
        col.iSubItem = column;
        SendMessageW(list_, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&col));
    }
}

void ComputersPane::ApplyDpi(int dpi)
{
    // Scales the widths the columns have now, so widths the user set survive. For example, 160 at
    // 96 DPI moved to 144 DPI becomes 240.
    if (!list_ || dpi == dpi_)
        return;
    for (int column = 0; column < kPaneColumnCount; ++column) {
        const int width = static_cast<int>(SendMessageW(list_, LVM_GETCOLUMNWIDTH, column, 0));
        SendMessageW(list_, LVM_SETCOLUMNWIDTH, column, MulDiv(width, dpi, dpi_));
    }
    dpi_ = dpi;
}

void ComputersPane::SetFont(HFONT font)
{
    if (list_)
        SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void ComputersPane::Fill(const FleetList& fleet)
{
    if (!list_)
        return;
    // Redrawing is held off while every row is deleted and inserted again, and turned back on only
    // after the sort.
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
    int row = 0;
    for (int computer = 0; computer < fleet.Count(); ++computer) {
        if (fleet.At(computer).removed)
            continue;
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        item.iItem = row;
        item.pszText = const_cast<wchar_t*>(fleet.At(computer).name);
        // The lParam is the fleet index, not the row. Removed computers are skipped, so the two
        // can differ.
        item.lParam = computer;
        item.state = fleet.At(computer).selected ? LVIS_SELECTED : 0;
        item.stateMask = LVIS_SELECTED;
        // The control returns the index it actually used. On failure (-1) the loop stops, leaving
        // the rows filled so far.
        row = static_cast<int>(SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        if (row < 0)
            break;
        SetRowTexts(fleet, row, computer);
        ++row;
    }
    // Rows go in by fleet order, so they are sorted into the pane's chosen order afterwards.
    Sort(fleet);
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
}

void ComputersPane::SetRowTexts(const FleetList& fleet, int row, int computer)
{
    const FleetComputer& c = fleet.At(computer);
    wchar_t text[kErrorTextChars];
    // Starts at the State column because the name is the item text set when the row was inserted.
    for (int column = kPaneState; column < kPaneColumnCount; ++column) {
        text[0] = L'\0';
        switch (column) {
        case kPaneState:
            ComputerStateText(c.state, c.error, text, kErrorTextChars);
            break;
        case kPaneChannels:
        case kPaneAtRisk:
        case kPaneDiffers: {
            const int value = column == kPaneChannels ? c.channels : (column == kPaneAtRisk ? c.atRisk : c.differs);
            // A count stays blank until the computer is read, unless it is already positive. A
            // read computer shows its zero.
            if (c.state == FleetComputer::kRead || value > 0)
                FormatGroupedNumber(value, text, kErrorTextChars);
            break;
        }
        case kPaneReadAt:
            FormatFileTime(c.readAt, false, text, kErrorTextChars);
            break;
        default:
            break;
        }
        LVITEMW item = {};
        item.iSubItem = column;
        item.pszText = text;
        SendMessageW(list_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    }
}

void ComputersPane::UpdateComputer(const FleetList& fleet, int computer)
{
    if (!list_)
        return;
    LVFINDINFOW find = {};
    find.flags = LVFI_PARAM;
    find.lParam = computer;
    // Finds the row by its lParam, searching from the start (-1). A computer with no row, such as
    // a removed one, changes nothing.
    const int row = static_cast<int>(SendMessageW(list_, LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(&find)));
    if (row < 0)
        return;
    SetRowTexts(fleet, row, computer);
    // The name order does not depend on the texts just rewritten, so sorting again is skipped.
    if (sortColumn_ != kPaneName)
        Sort(fleet);
}

void ComputersPane::UpdateAll(const FleetList& fleet)
{
    if (!list_)
        return;
    const int rows = static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        LVITEMW item = {};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        if (SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
            SetRowTexts(fleet, row, static_cast<int>(item.lParam));
    }
    Sort(fleet);
}

void ComputersPane::SortBy(const FleetList& fleet, int column)
{
    // Clicking the same column flips the direction; a new column starts ascending.
    descending_ = column == sortColumn_ ? !descending_ : false;
    sortColumn_ = column;
    Sort(fleet);
}

void ComputersPane::Sort(const FleetList& fleet)
{
    SortContext context = {&fleet, sortColumn_, descending_};
    SendMessageW(list_, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&context), reinterpret_cast<LPARAM>(&CompareRows));
    HWND header = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
    for (int column = 0; header && column < kPaneColumnCount; ++column) {
        HDITEMW item = {};
        item.mask = HDI_FORMAT;
        SendMessageW(header, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item));
        // Clears the arrow on every header and sets it only on the sorted column.
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (column == sortColumn_)
            item.fmt |= descending_ ? HDF_SORTDOWN : HDF_SORTUP;
        SendMessageW(header, HDM_SETITEMW, column, reinterpret_cast<LPARAM>(&item));
    }
}

bool ComputersPane::ReadSelection(FleetList& fleet) const
{
    if (!list_)
        return false;
    bool changed = false;
    const int rows = static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        LVITEMW item = {};
        item.mask = LVIF_PARAM | LVIF_STATE;
        item.stateMask = LVIS_SELECTED;
        item.iItem = row;
        if (!SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
            continue;
        FleetComputer& computer = fleet.At(static_cast<int>(item.lParam));
        const bool selected = (item.state & LVIS_SELECTED) != 0;
        // Reports a change only when a row's selection differs from the fleet's flag. The fleet
        // still gets SelectionChanged either way.
        changed = changed || selected != computer.selected;
        computer.selected = selected;
    }
    fleet.SelectionChanged();
    return changed;
}

int ComputersPane::SelectedComputers(int* computers, int capacity) const
{
    int count = 0;
    int row = -1;
    // Walks the selected rows in row order from -1 and stops at capacity, so later selections are
    // dropped.
    while (list_ && count < capacity &&
           (row = static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0) {
        LVITEMW item = {};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        if (SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
            computers[count++] = static_cast<int>(item.lParam);
    }
    return count;
}

LRESULT ComputersPane::HandleCustomDraw(const FleetList& fleet, NMLVCUSTOMDRAW* draw) const
{
    switch (draw->nmcd.dwDrawStage) {
    // Asks for a notice before each item is drawn.
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
        const int computer = static_cast<int>(draw->nmcd.lItemlParam);
        // Rows whose index is outside the fleet keep the default look.
        if (computer < 0 || computer >= fleet.Count())
            return CDRF_DODEFAULT;
        const FleetComputer& c = fleet.At(computer);
        if (c.state == FleetComputer::kFailed || c.atRisk > 0) {
            draw->clrText = kAtRiskText;
            draw->clrTextBk = kAtRiskBack;
            // CDRF_NEWFONT makes the control draw with the colours set on draw.
            return CDRF_NEWFONT;
        }
        return CDRF_DODEFAULT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}
