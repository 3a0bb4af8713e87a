// A thin, non-owning wrapper over a report-style list-view control: the
// messages the program sends, by name. The control owns its rows and columns;
// the wrapper holds only the handle, so copies are cheap and a null handle
// turns every call into a no-op that reports nothing.
#pragma once

#include <windows.h>
#include <commctrl.h>

class ListView {
public:
    ListView() = default;
    explicit ListView(HWND list) : list_(list) {}

    HWND Handle() const { return list_; }
    explicit operator bool() const { return list_ != nullptr; }

    // ---- Rows ---------------------------------------------------------------

    int Count() const { return static_cast<int>(Send(LVM_GETITEMCOUNT, 0, 0)); }
    int SelectedCount() const { return static_cast<int>(Send(LVM_GETSELECTEDCOUNT, 0, 0)); }
    // The next row after `after` (-1: from the top) with flags (LVNI_*), or -1.
    int NextRow(int after, UINT flags) const
    {
        return list_ ? static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(after), MAKELPARAM(flags, 0))) : -1;
    }
    int NextSelected(int after) const { return NextRow(after, LVNI_SELECTED); }

    // The row's item parameter; false for a row that does not exist.
    bool RowParam(int row, LPARAM* param) const;
    // The row index it was given, or -1.
    int InsertRow(const LVITEMW& item) const
    {
        return list_ ? static_cast<int>(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item))) : -1;
    }
    bool GetRow(LVITEMW* item) const { return Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item)) != 0; }
    bool SetRow(const LVITEMW& item) const { return Send(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != 0; }
    void SetCellText(int row, int column, const wchar_t* text) const;
    void CellText(int row, int column, wchar_t* text, int size) const;
    // row -1: every row.
    void SetRowState(int row, UINT state, UINT mask) const;
    UINT RowState(int row, UINT mask) const
    {
        return static_cast<UINT>(Send(LVM_GETITEMSTATE, static_cast<WPARAM>(row), mask));
    }
    bool IsChecked(int row) const { return ((RowState(row, LVIS_STATEIMAGEMASK) >> 12) - 1) != 0; }
    void SetChecked(int row, bool checked) const
    {
        SetRowState(row, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
    }
    void DeleteRow(int row) const { Send(LVM_DELETEITEM, static_cast<WPARAM>(row), 0); }
    // The row count of an owner-data list (LVSICF_* flags).
    void SetRowCount(int count, DWORD flags) const
    {
        Send(LVM_SETITEMCOUNT, static_cast<WPARAM>(count), static_cast<LPARAM>(flags));
    }
    int FocusedRow() const { return NextRow(-1, LVNI_FOCUSED); }
    int TopRow() const { return static_cast<int>(Send(LVM_GETTOPINDEX, 0, 0)); }
    // Height of a row in pixels, 0 when there is none.
    int RowHeight() const;
    // Scrolls by rows (negative: up).
    void ScrollRows(int rows) const;
    void SetSelectionMark(int row) const { Send(LVM_SETSELECTIONMARK, 0, static_cast<LPARAM>(row)); }
    // Redraws every row shown.
    void Invalidate() const
    {
        if (list_)
            InvalidateRect(list_, nullptr, FALSE);
    }
    void DeleteAllRows() const { Send(LVM_DELETEALLITEMS, 0, 0); }
    void EnsureVisible(int row) const { Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE); }
    void SortRows(PFNLVCOMPARE compare, LPARAM context) const
    {
        Send(LVM_SORTITEMS, static_cast<WPARAM>(context), reinterpret_cast<LPARAM>(compare));
    }

    // ---- Columns ------------------------------------------------------------

    int InsertColumn(int index, const LVCOLUMNW& column) const
    {
        return static_cast<int>(Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)));
    }
    bool GetColumn(int index, LVCOLUMNW* column) const
    {
        return Send(LVM_GETCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column)) != 0;
    }
    bool SetColumn(int index, const LVCOLUMNW& column) const
    {
        return Send(LVM_SETCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)) != 0;
    }
    bool DeleteColumn(int index) const { return Send(LVM_DELETECOLUMN, static_cast<WPARAM>(index), 0) != 0; }
    int ColumnWidth(int index) const { return static_cast<int>(Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index), 0)); }
    // width may be LVSCW_AUTOSIZE or LVSCW_AUTOSIZE_USEHEADER.
    void SetColumnWidth(int index, int width) const
    {
        Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), MAKELPARAM(width, 0));
    }
    HWND Header() const { return reinterpret_cast<HWND>(Send(LVM_GETHEADER, 0, 0)); }

    // ---- Look ---------------------------------------------------------------

    DWORD ExtendedStyle() const { return static_cast<DWORD>(Send(LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)); }
    void SetExtendedStyle(DWORD style) const { Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)); }
    // The list held before, which now belongs to the caller.
    HIMAGELIST SetImageList(int which, HIMAGELIST images) const
    {
        return reinterpret_cast<HIMAGELIST>(Send(LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(images)));
    }
    void SetRedraw(bool on) const { Send(WM_SETREDRAW, on ? TRUE : FALSE, 0); }

private:
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const
    {
        return list_ ? SendMessageW(list_, message, wParam, lParam) : 0;
    }

    HWND list_ = nullptr;
};
