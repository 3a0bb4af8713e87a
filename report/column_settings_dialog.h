// The "Column Settings" dialog: which columns of a report list are visible,
// in which order and how wide. It works on a copy of the list's column
// state and changes the list only when OK is pressed.
#pragma once

#include "report/report_view.h"
#include "ui/dialog_base.h"

class ColumnSettingsDialog : public DialogBase {
public:
    ColumnSettingsDialog();

    // Reads the state of reportList, shows the dialog modally over parent
    // and on OK applies the edited state to the list. defaults supplies
    // each column's default width at 96 DPI (120 for every column when
    // null), scaled to the list's dpi. The focus returns to reportList in
    // every case. True when OK was pressed.
    bool Open(const ColumnDef* defaults, int dpi, HWND parent, HWND reportList);

    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The working copy (valid during and right after Open, for tests).
    const ColumnState& State() const { return state_; }

private:
    void FillList();
    void CollectState();
    void SwapItems(int a, int b);
    void OnItemChanged(const NMLISTVIEW* change);
    void OnWidthChanged();
    void MoveSelected(bool up);
    void CheckSelected(bool check);
    int DefaultWidth(int column) const { return defaultWidths_[column]; }
    HWND List() const;

    ColumnState state_{};
    int defaultWidths_[kMaxReportColumns] = {};
    int settingWidth_ = 0;
};
