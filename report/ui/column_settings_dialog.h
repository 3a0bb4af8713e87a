// The "Column Settings" dialog: which columns of a report list are visible,
// in which order and how wide. It works on a copy of the list's column
// state and changes the list only when OK is pressed.
#pragma once

#include "report/ui/report_list.h"
#include "report/report_model.h"
#include "ui/list_view.h"
#include "ui/dialog_base.h"

class ColumnSettingsDialog : public DialogBase {
public:
    ColumnSettingsDialog();

    // Reads the column layout of report's list, shows the dialog modally
    // over parent and on OK applies the edited layout to the list. Default
    // widths are the model's, at its DPI (120 for a column it does not
    // have). The focus returns to the list in every case. True when OK was
    // pressed.
    bool Open(ReportList& report, HWND parent);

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
    ListView List() const;

    ReportList* report_ = nullptr;  // during Open
    ColumnState state_{};
    int defaultWidths_[kMaxReportColumns] = {};
    int settingWidth_ = 0;
};
