// The list-view binding of a report: an owner-data list view whose rows are
// an array of item indexes in display order, the column headers with their
// sort arrows, the row images and colours. The model stays the owner of the
// items; the control asks for the cells it draws (HandleNotify). Sorting and
// filtering rearrange the index array only, and the selection, the focus and
// the top row stay with their items.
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

    // Binds the list view (null: none; created with LVS_OWNERDATA) and
    // registers with the model; descendingImage is the header image of a
    // descending key.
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

    // The item shown in a row.
    int RowItem(int row, ReportItem** item, int* index = nullptr);
    // The row showing item index, or -1 (a walk over the rows).
    int RowOfItem(int index) const;
    // The item of the next selected row after *row (start with -1), or null
    // after the last; *row moves to that row. The one walk over the
    // selection.
    ReportItem* NextSelectedItem(int* row);
    int RowCount() const { return rowCount_; }
    int SelectedCount() const { return list_.SelectedCount(); }
    // Succeeds only when exactly one row is selected.
    int SingleSelection(int* row, int* index);
    void SetRowState(int row, UINT state, UINT mask) { list_.SetRowState(row, state, mask); }
    // No rows; the rows that come next are in item order until a sort.
    void DeleteAllRows();
    // Brings the rows in step with the items: rows of items no longer shown
    // go, the others are drawn again, newly shown items get rows: sorted
    // among themselves and merged into place when the rows are sorted, else
    // at the end. The selection, the focus and the top row stay with their
    // items. final: a whole load ended, so the rows are sorted again and the
    // first is selected, as the model's options say.
    void Refresh(bool final);
    // Every row drawn again with its item's texts now.
    void UpdateAllRowTexts();
    // The list's notifications the binding answers (the cells and images
    // the control asks for, type-ahead, custom draw); false for others.
    bool HandleNotify(NMHDR* header, LRESULT* result);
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
    // What stays with the items while the rows are rearranged.
    struct Kept;
    bool KeepSelection(Kept* kept);
    // Sets the row count and puts the selection, focus and top row back on
    // their items' new rows.
    void ShowRows(int oldCount, const Kept* kept);
    // Selects the rows wanted (ascending), changing as few rows as it can.
    void ApplySelection(const Kept* kept, int oldCount, const int* wanted, int count);
    bool ReserveRows(int count);
    void SortRowArray();
    void GetDisplayInfo(NMLVDISPINFOW* info);
    int FindRow(const NMLVFINDITEMW* find);

    ReportModel& model_;
    ListView list_;
    HIMAGELIST headerImages_ = nullptr;
    HIMAGELIST smallImages_ = nullptr;
    int ascendingImage_ = 0;
    int descendingImage_ = 0;

    // Item index of each row, in display order.
    int* rows_ = nullptr;
    int rowCount_ = 0;
    int rowCapacity_ = 0;
    // The rows are in list order since the last sort.
    bool sorted_ = false;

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
