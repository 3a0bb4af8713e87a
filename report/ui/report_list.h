// The list-view binding of a report: one row per listed item, the column
// headers with their sort arrows, the row images and colours, and the
// progress text in the status bar. The model stays the owner of the items;
// a row keeps its item's index as its item parameter.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <stdint.h>

#include "report/report_model.h"
#include "ui/list_view.h"

class ReportList : public ReportDisplay {
public:
    explicit ReportList(ReportModel& model) : model_(model) {}
    ~ReportList() override;
    ReportList(const ReportList&) = delete;
    ReportList& operator=(const ReportList&) = delete;

    // Binds the list view (null: none) and registers with the model;
    // descendingImage is the header image of a descending key.
    void Attach(HWND listView, int descendingImage);
    ReportModel& Model() { return model_; }
    HWND ListViewHandle() const { return list_.Handle(); }
    const ListView& List() const { return list_; }
    HIMAGELIST SmallImageList() const { return smallImages_; }

    // ---- Columns --------------------------------------------------------------

    // Inserts the list view's columns from the model's column array, at the
    // model's DPI.
    void InsertColumns();
    // Every column's width from the model's DPI to dpi, which becomes the
    // model's.
    void RescaleColumns(int dpi);
    void AutoSizeColumns(bool useHeader);
    // Small-image list (2 blank images) and the header arrow images,
    // imageSize pixels square; replaces the lists made before.
    void CreateImageLists(int imageSize = 16);

    // ---- Rows -----------------------------------------------------------------

    // The item shown in a row, through the row's item parameter.
    int RowItem(int row, ReportItem** item, int* index = nullptr);
    // The item of the next selected row after *row (start with -1), or null
    // after the last; *row moves to that row. The one walk over the
    // selection.
    ReportItem* NextSelectedItem(int* row);
    int RowCount() const { return list_.Count(); }
    int SelectedCount() const { return list_.SelectedCount(); }
    // Succeeds only when exactly one row is selected.
    int SingleSelection(int* row, int* index);
    void SetRowState(int row, UINT state, UINT mask) { list_.SetRowState(row, state, mask); }
    void DeleteAllRows() { list_.DeleteAllRows(); }
    // Brings the rows in step with the items: rows of items no longer shown
    // go, the others get their texts and images, newly shown items get rows
    // at the end. final: a whole load ended, so the rows are sorted again and
    // the first is selected, as the model's options say.
    void Refresh(bool final);
    void UpdateAllRowTexts();
    void SetRedraw(bool on) { list_.SetRedraw(on); }
    void SetExtendedStyle(DWORD bits, bool on);
    void SetFocus();
    LRESULT HandleCustomDraw(NMLVCUSTOMDRAW* drawInfo);

    // ---- Export ---------------------------------------------------------------

    // The listed (or the selected) rows in list order, as the model writes
    // them.
    int SaveToFile(const wchar_t* path, int format, bool noBom, bool selectedOnly);

    // The Find dialog's record (kept while the dialog is open).
    FINDREPLACEW findRecord{};

    // ---- ReportDisplay ----------------------------------------------------------

    bool ReadColumnLayout(ColumnState* state) override;
    void ApplyColumnLayout(const ColumnState& state) override;
    void SortRows() override;
    void ShowSortKey(int key) override;

private:
    void InsertRow(int index, ReportItem* item);
    void UpdateRowTexts(int row, const ReportItem* item);
    void UpdateRowImage(int row, ReportItem* item);

    ReportModel& model_;
    ListView list_;
    HIMAGELIST headerImages_ = nullptr;
    HIMAGELIST smallImages_ = nullptr;
    int ascendingImage_ = 0;
    int descendingImage_ = 0;

    // Hash of the text last written to each cell, per item and column, so
    // unchanged cells cause no list-view traffic.
    uint64_t* cellHashes_ = nullptr;
    int cellHashCapacity_ = 0;  // items covered

    // The list carries a cell's colours over to the next cells of its row:
    // those it had before a cell of colours of its own, to go back to.
    bool cellColoured_ = false;
    COLORREF plainText_ = 0;
    COLORREF plainBack_ = 0;
};

// Opens the Find dialog for report owned by owner, Flags reset to FR_DOWN
// and the model's last search text kept. Returns the dialog, or null when it
// could not be created.
HWND OpenReportFindDialog(ReportList& report, HWND owner);

// One Find Next over the rows of report in display order: the found row
// becomes the only selected row, focused and scrolled into view. Nothing
// changes when no row matches.
bool FindNextInReport(ReportList& report, const FINDREPLACEW* findInfo);
