/*
 * Out-of-line members of the list-view wrapper that need a filled item record or a computed pixel
 * value, all going through the wrapper's null-safe Send.
 */
#include "ui/list_view.h"

bool ListView::RowParam(int row, LPARAM* param) const
{
    // A negative row or a null handle fails here before GetRow, so *param is written only on
    // success.
    if (!list_ || row < 0)
        return false;
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!GetRow(&item))
        return false;
    *param = item.lParam;
    return true;
}

void ListView::SetCellText(int row, int column, const wchar_t* text) const
{
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text);
    Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void ListView::CellText(int row, int column, wchar_t* text, int size) const
{
    if (size <= 0)
        return;
    // Cleared first, so a failed or unanswered request leaves an empty string.
    text[0] = L'\0';
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = size;
    Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void ListView::SetRowState(int row, UINT state, UINT mask) const
{
    LVITEMW item = {};
    item.state = state;
    item.stateMask = mask;
    Send(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

int ListView::RowHeight() const
{
    RECT bounds = {};
    // LVM_GETITEMRECT reads the wanted part of the row from the rectangle's left member on input.
    bounds.left = LVIR_BOUNDS;
    const int row = TopRow();
    if (Count() <= 0 || !Send(LVM_GETITEMRECT, static_cast<WPARAM>(row < 0 ? 0 : row), reinterpret_cast<LPARAM>(&bounds)))
        return 0;
    return bounds.bottom - bounds.top;
}

void ListView::ScrollRows(int rows) const
{
    const int height = RowHeight();
    // In report view LVM_SCROLL takes pixels, so rows are scaled: 3 rows of 17 pixels scroll by
    // 51.
    if (rows != 0 && height > 0)
        Send(LVM_SCROLL, 0, static_cast<LPARAM>(rows * height));
}
