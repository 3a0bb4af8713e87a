// The properties window: one item of a report shown as a form, one row per
// column (a label with the column title and a read-only value box), so long
// values can be read and copied. Reused for every opening; its placement is
// remembered between openings and, through the settings, between runs.
#pragma once

#include "report/report_model.h"
#include "ui/anchor_layout.h"
#include "ui/dialog_base.h"
#include "util/containers.h"

class PropertiesWindow : public StandardDialog {
public:
    struct Row {
        HWND label;
        HWND value;
        int page;
    };

    PropertiesWindow();

    // The item to show and the report that supplies columns and cell texts;
    // set before each opening.
    void SetItem(ReportModel* report, const ReportItem* item)
    {
        report_ = report;
        item_ = item;
    }

    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog() override;

    // Shows the rows of page (0 .. LastPage()) and hides all others.
    void ShowPage(int page);

    // Whether the window was closed at least once in this run, so that its
    // placement is worth storing.
    bool WasOpened() const { return opened_; }

    int RowCountShown() const { return rows_.Count(); }
    const Row& RowAt(int index) const { return *rows_.At(index); }
    int CurrentPage() const { return currentPage_; }
    int LastPage() const { return lastPage_; }

private:
    void BuildRows();
    void SizeAndPlace(int contentHeight, const RECT* monitor, int maximumHeight);
    static LRESULT CALLBACK PageKeyHook(int code, WPARAM wParam, LPARAM lParam);

    ReportModel* report_ = nullptr;
    const ReportItem* item_ = nullptr;
    GrowArrayOf<Row> rows_{32};
    AnchorLayout anchors_;
    bool layoutReady_ = false;
    int linesPerValue_ = 1;
    int rowGap_ = 4;
    int currentPage_ = 0;
    int lastPage_ = 0;
    bool opened_ = false;
    HHOOK pageHook_ = nullptr;
};
