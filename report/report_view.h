// The generic list report: a fixed set of columns, an array of fixed-size
// item records and, in window mode, a report-style list view that shows one
// row per listed item. The same object works without a window (command-line
// export): every list-view message is then skipped.
//
// Functions returning int give non-zero for success.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <stdint.h>

#include "util/containers.h"

class ConfigStore;
class ExportOutput;

// Characters in each work buffer and in the buffer CellText may write into.
constexpr int kReportTextChars = 8192;
// Upper bound of the columns a report may have.
constexpr int kMaxReportColumns = 64;
// Secondary sort keys (Shift+click) and command-line sort keys kept at most.
constexpr int kMaxSecondarySortKeys = 16;
constexpr int kMaxCommandLineSortKeys = 32;

// SortKey: column number in the low 12 bits, bit 12 set for descending.
constexpr int kSortColumnMask = 0xFFF;
constexpr int kSortDescending = 0x1000;

// Item flag: the last scan did not find the item; it keeps its slot but is
// never listed.
constexpr uint16_t kItemVanished = 0x0001;

// CellText/Compare: "no ordering of its own, compare the cell texts".
constexpr int kCompareByText = 255;

// Export formats, shared by the command line, the Save dialog's filter index
// and the writers.
enum ExportFormat {
    kFormatText = 1,
    kFormatTabDelimited = 2,
    kFormatTabular = 3,
    kFormatCommaDelimited = 4,
    kFormatHtmlHorizontal = 5,
    kFormatHtmlVertical = 6,
    kFormatXml = 7,
    kFormatJson = 8,
};

// One column of a report. Subclasses supply a static table of these in
// column-number order; Init copies it and fills both title pointers.
struct ColumnDef {
    int column;          // 0 .. count - 1; also the list view's sub-item index
    int attributeMask;   // LVCF_*: 6 width and text, 7 also alignment
    int alignment;       // 0 left, 1 right (used when the mask has LVCF_FMT)
    int defaultWidth;    // pixels at 96 DPI
    int titleNumber;     // string number of the title; 0: titleText is used as given
    const wchar_t* titleText;          // translated title (filled by Init for numbered titles)
    wchar_t htmlWidth[4];              // width attribute of the HTML header cell; "" = none
    int noWrap;                        // HTML data cells carry nowrap
    int tabularWidth;                  // characters in the Tabular export
    const wchar_t* untranslatedTitle;  // built-in title (filled by Init)
};

// Width and display position of one column; width 0 hides the column.
struct ColumnEntry {
    int16_t width;
    int16_t position;
};

// The persistent picture of the columns: one entry per column in
// column-number order plus the list view it belongs to (none without a
// window). Plain data, so the column settings dialog may work on a copy.
class ColumnState {
public:
    // Every entry becomes {100, column number}.
    void Create(int count, HWND listView);

    // Clears all entries to zero, then reads width and order of every column
    // from the list view; a column that cannot be read stays {0, 0}.
    void ReadFromList();

    // Writes positions (and widths in 0 .. kUnusedColumnWidth - 1) to the
    // list view, by display position. Ignored as a whole when two or more
    // entries have position 0.
    void ApplyToList() const;

    // True when two or more entries name display position 0.
    bool HasDuplicateFirstPosition() const;

    int Count() const { return count; }
    HWND ListView() const { return listView; }

    ColumnEntry entries[kMaxReportColumns];
    int count;
    HWND listView;
};

// The look of one HTML data cell (filled by ReportView::CellStyle).
struct CellStyle {
    int backColor;  // 0x00BBGGRR
    int textColor;  // -1 = none
    int fontSize;   // 0 or less = none
    int bold;
};

struct ReportItem;

// The operations every item record implements, in this order. Records are
// plain data copied bitwise, so the operations live in a static table that
// the record points to instead of a C++ vtable.
struct ReportItemOps {
    // Text of the cell; may return text held in the item or write into
    // buffer (kReportTextChars characters) and return it.
    const wchar_t* (*cellText)(const ReportItem* item, int column, wchar_t* buffer);
    // -1, 0 or 1, or kCompareByText when the column has no ordering of its own.
    int (*compare)(const ReportItem* item, int column, const ReportItem* other);
    // Whether two records denote the same item.
    int (*matches)(const ReportItem* item, const ReportItem* other);
    // Releases what the item owns.
    void (*destroy)(ReportItem* item);
    // 1 when the item passes the view filters.
    int (*isShown)(const ReportItem* item);
};

// The common head of every item record; the subclass's data follows it.
struct ReportItem {
    const ReportItemOps* ops;
    uint16_t flags;   // kItemVanished
    uint16_t mark;    // scratch: seen-by-this-scan, then must-be-listed
    int32_t image;    // small-image index last given to the row; -1 = not yet known
    int32_t overlay;  // overlay-image index last given to the row; -1 = none

    const wchar_t* CellText(int column, wchar_t* buffer) const { return ops->cellText(this, column, buffer); }
    int Compare(int column, const ReportItem* other) const { return ops->compare(this, column, other); }
    int Matches(const ReportItem* other) const { return ops->matches ? ops->matches(this, other) : 0; }
    void Destroy() { if (ops->destroy) ops->destroy(this); }
    int IsShown() const { return ops->isShown ? ops->isShown(this) : 1; }
    bool IsVanished() const { return (flags & kItemVanished) != 0; }
};

class ReportView {
public:
    ReportView();
    virtual ~ReportView();
    ReportView(const ReportView&) = delete;
    ReportView& operator=(const ReportView&) = delete;

    // ---- Virtual operations, in slot order ----------------------------------

    virtual GrowArray* ItemBlock();
    // Destroy on every item, then releases the array.
    virtual void FreeItems();
    virtual int ItemImage(const ReportItem* item);
    virtual int ItemIndent(const ReportItem* item);
    virtual int HeaderBackColor();                  // writers (HTML)
    virtual int HeaderTextColor();                  // writers (HTML)
    virtual int ItemMatchesFind(const ReportItem* item, const FINDREPLACEW* findInfo);
    virtual const wchar_t* Title();
    virtual const wchar_t* UntranslatedTitle();
    virtual int WriteXmlHeader(ExportOutput& file);        // writers
    virtual int WriteXmlFooter(ExportOutput& file);        // writers
    virtual int IsItemExported(const ReportItem* item);
    // `struct` because the operation shares the name of the record type.
    virtual void CellStyle(int format, int position, const ReportItem* item,
                           struct CellStyle* style);  // writers
    virtual void OnItemAdded();
    virtual const wchar_t* ProgressFormat();
    virtual int TextBufferSize();
    virtual int ItemOverlay(const ReportItem* item);
    virtual int SameItem(const ReportItem* candidate, const ReportItem* existing);
    virtual ReportItem* FindItem(const ReportItem* candidate);
    virtual void AdjustHtmlCell(wchar_t* text, const ReportItem* item, int column);  // writers
    virtual int WriteHtmlFooter(ExportOutput& file, int format);                          // writers
    virtual int WriteHtmlHeader(ExportOutput& file, int format);                          // writers
    virtual const int* CellColorTable(int format);                                 // writers
    virtual int CellColorCount(int format);                                        // writers
    virtual void LoadItems();
    virtual int ItemSize() = 0;
    virtual int IsColumnSearchable(int column);
    virtual int ItemShown(const ReportItem* item, int index);
    virtual int RowExported(const ReportItem* item, int row);
    virtual int CompareItems(int column, const ReportItem* a, const ReportItem* b);
    virtual void Refresh(bool final);
    virtual int WriteItem(ExportOutput& file, const ReportItem* item, int format);         // writers
    virtual void ItemColors(const ReportItem* item, NMLVCUSTOMDRAW* drawInfo);
    virtual const wchar_t* ProductName();
    virtual const wchar_t* CreatedByText();
    virtual int WriteJsonFooter(ExportOutput& file, int format);                          // writers
    virtual int WriteJsonHeader(ExportOutput& file, int format);                          // writers

    // ---- Set-up -------------------------------------------------------------

    // Copies the column table, sets the options to their defaults and creates
    // the ColumnState bound to listView (null: command-line mode).
    int Init(HWND listView, int descendingImage);
    // The DPI the list's pixel sizes are for (96 until set); set it before
    // InsertColumns.
    void SetDpi(int dpi) { dpi_ = dpi; }
    int Dpi() const { return dpi_; }
    // Every column's width from the current DPI to dpi, which becomes current.
    void RescaleColumns(int dpi);
    // The column's default width at the current DPI.
    int DefaultColumnWidth(int column) const;
    // Inserts the list view's columns from the column array.
    void InsertColumns();
    // Small-image list (2 blank images) and the header arrow images 133, 134,
    // imageSize pixels square; replaces the lists made before.
    void CreateImageLists(int imageSize = 16);
    void SetStatusBar(HWND statusBar) { statusBar_ = statusBar; }
    HWND ListView() const { return listView_; }
    HWND StatusBar() const { return statusBar_; }
    HIMAGELIST SmallImageList() const { return smallImages_; }

    // ---- Items ----------------------------------------------------------------

    // Stores a copy of record (ItemSize bytes); returns the stored record, or
    // null when memory for it cannot be obtained.
    ReportItem* AddItem(const ReportItem* record);
    ReportItem* ItemAt(int index);
    int ItemCount() const { return items_.Count(); }
    // Empties the item array (a full reload); the block stays allocated.
    void ClearItems() { items_.Truncate(0); }
    // Grows the item block at once to hold total items, so that a scan
    // adding thousands of items does not copy the block again every step.
    void ReserveItems(int total);

    // ---- Rows -----------------------------------------------------------------

    // The item shown in a row, through the row's item parameter.
    int RowItem(int row, ReportItem** item, int* index = nullptr);
    int RowCount();
    int SelectedCount();
    // Succeeds only when exactly one row is selected.
    int SingleSelection(int* row, int* index);
    void SetRowState(int row, UINT state, UINT mask);
    void DeleteAllRows();
    void UpdateAllRowTexts();
    void AutoSizeColumns(bool useHeader);
    void SetRedraw(bool on);
    void SetExtendedStyle(DWORD bits, bool on);
    void SetFocus();
    LRESULT HandleCustomDraw(NMLVCUSTOMDRAW* drawInfo);

    // ---- Columns --------------------------------------------------------------

    int ColumnCount() const { return columnCount_; }
    const ColumnDef& Column(int column) const { return columns_[column]; }
    const ColumnDef* Columns() const { return columns_; }
    ColumnState& State() { return columnState_; }
    // Visible columns (width above 0) in display order.
    void BuildExportColumns();
    int ExportColumnCount() const { return exportColumnCount_; }
    int ExportColumn(int position) const { return exportColumns_[position]; }
    // Reads or writes the Columns and Sort values; the stored widths are in
    // 96-DPI units.
    void LoadSaveColumns(ConfigStore& store);

    // ---- Sorting --------------------------------------------------------------

    void SortBy(int key, bool keepDirection, bool addSecondary);
    void Resort();
    void AddCommandLineSortKey(const wchar_t* specifier, bool descending);
    void SortItemsForExport();
    int PrimarySortKey() const { return primarySortKey_; }
    void SetPrimarySortKey(int key) { primarySortKey_ = key; }
    int SecondarySortKeyCount() const { return secondaryKeyCount_; }
    int SecondarySortKey(int i) const { return secondaryKeys_[i]; }
    int CommandLineSortKeyCount() const { return commandLineKeyCount_; }
    int CommandLineSortKey(int i) const { return commandLineKeys_[i]; }
    // Ordering of two items under the list key and the secondary keys.
    int CompareForList(const ReportItem* a, const ReportItem* b);

    // ---- Export (defined by the writers, report/writers*.cpp) -----------------

    // The window's export loop over list rows.
    int SaveToFile(const wchar_t* path, int format, bool noBom, bool selectedOnly);
    // The command-line export loop over the item array; empty path: stdout.
    int SaveAllItems(const wchar_t* path, int format);
    // Sets wideOutput_ and utf8Output_ from saveFileEncoding_ for format.
    void ChooseEncoding(int format);
    // One wide text in the current output encoding.
    int WriteText(ExportOutput& file, const wchar_t* text);
    void SetSaveFileEncoding(int encoding) { saveFileEncoding_ = encoding; }
    int SaveFileEncoding() const { return saveFileEncoding_; }
    bool WideOutput() const { return wideOutput_; }
    bool Utf8Output() const { return utf8Output_; }

    // ---- Work buffers ---------------------------------------------------------

    // One of the four buffers of TextBufferSize characters (0 .. 3).
    wchar_t* WorkBuffer(int i) { return workBuffers_[i]; }

    // ---- Options (public so owners and tests can set them) --------------------

    bool reuseVanishedSlots = true;
    bool resortAfterRefresh = true;
    bool selectFirstAfterRefresh = true;
    bool exportHeaderLine = true;  // title line in tab- and comma-delimited exports
    int progressInterval = 50;
    int titleNumber = 0;
    int defaultSortKey = 0;

    // The Find dialog's record and search text (kept across openings).
    FINDREPLACEW findRecord{};
    wchar_t findText[256] = {};

protected:
    // Subclasses name their column table before Init.
    void SetColumnTable(const ColumnDef* table, int count);
    void SetGrowthStep(int step) { items_.SetStep(step); }

    // Row maintenance used by Refresh.
    void InsertRow(int index, ReportItem* item);
    void UpdateRowTexts(int row, const ReportItem* item);
    void UpdateRowImages(int row, ReportItem* item);
    void UpdateHeaderArrows();
    const wchar_t* CellTextInto(const ReportItem* item, int column, wchar_t* buffer);
    int CompareByKey(int key, const ReportItem* a, const ReportItem* b);

    const ColumnDef* columnTable_ = nullptr;
    int columnTableCount_ = 0;

    GrowArray items_;
    int itemSize_ = 0;

    ColumnDef columns_[kMaxReportColumns] = {};
    int columnCount_ = 0;
    ColumnState columnState_{};

    int exportColumns_[kMaxReportColumns] = {};
    int exportColumnCount_ = 0;

    wchar_t* workBuffers_[4] = {};
    int workBufferChars_ = 0;

    HWND listView_ = nullptr;
    HWND statusBar_ = nullptr;
    int dpi_ = 96;
    HIMAGELIST headerImages_ = nullptr;
    HIMAGELIST smallImages_ = nullptr;

    int ascendingImage_ = 0;
    int descendingImage_ = 0;

    int primarySortKey_ = 0;
    int secondaryKeys_[kMaxSecondarySortKeys] = {};
    int secondaryKeyCount_ = 0;
    int listSortKey_ = 0;
    int commandLineKeys_[kMaxCommandLineSortKeys] = {};
    int commandLineKeyCount_ = 0;

    // Export state (writers).
    int saveFileEncoding_ = 0;    // SaveFileEncoeding: 0 default, 1 ANSI, 2 UTF-16, 3 UTF-8
    bool wideOutput_ = true;      // UTF-16 or UTF-8
    bool utf8Output_ = false;
    bool jsonObjectWritten_ = false;

    // Hash of the text last written to each cell, per item and column, so
    // unchanged cells cause no list-view traffic.
    uint64_t* cellHashes_ = nullptr;
    int cellHashCapacity_ = 0;  // items covered
};
