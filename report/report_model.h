// The generic report model: a fixed set of columns, an array of fixed-size
// item records, the sort keys, the find test and the export state. It knows
// no window; a window that shows it (report/report_list.h) registers as its
// ReportDisplay and keeps the rows in step.
//
// Functions returning int give non-zero for success.
#pragma once

#include <windows.h>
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
// Keys of the list order at most: the list key, the secondary keys and the
// tie-break columns.
constexpr int kMaxListSortKeys = 1 + kMaxSecondarySortKeys + 2;

// SortKey: column number in the low 12 bits, bit 12 set for descending.
constexpr int kSortColumnMask = 0xFFF;
constexpr int kSortDescending = 0x1000;

// Item flag: the last scan did not find the item; it keeps its slot but is
// never listed.
constexpr uint16_t kItemVanished = 0x0001;

// CellText/Compare: "no ordering of its own, compare the cell texts".
constexpr int kCompareByText = 255;

// Column attribute masks of the column tables (the list view's LVCF_*
// values, which the column settings keep).
constexpr int kColumnWidthAndText = 0x0006;
constexpr int kColumnAligned = 0x0007;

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

// What a column's cells hold, for the plain form of an export
// (ReportModel::plainValues): the cell text for kColumnText, else the value
// ReportModel::CellValue gives, written as programs read it.
enum ColumnKind {
    kColumnText = 0,       // the cell's text as shown
    kColumnSizeKb = 1,     // shown in KB; the value and its plain form in bytes
    kColumnSizeBytes = 2,  // shown and given in bytes
    kColumnCount = 3,      // a whole number, shown grouped
    kColumnTime = 4,       // a FILETIME (UTC); plain: ISO 8601 UTC
    kColumnSpanSeconds = 5,// a span in seconds, shown as days and minutes
    kColumnPercent = 6,    // 0 to 100
    kColumnYesNo = 7,      // 0 or 1; plain: false or true
};

// One column of a report. Subclasses supply a static table of these in
// column-number order; Init copies it and fills both title pointers.
struct ColumnDef {
    int column;          // 0 .. count - 1; also the list view's sub-item index
    int attributeMask;   // kColumnWidthAndText, or kColumnAligned to use alignment
    int alignment;       // 0 left, 1 right (used by kColumnAligned)
    int defaultWidth;    // pixels at 96 DPI
    int titleNumber;     // string number of the title; 0: titleText is used as given
    const wchar_t* titleText;          // translated title (filled by Init for numbered titles)
    wchar_t htmlWidth[4];              // width attribute of the HTML header cell; "" = none
    int noWrap;                        // HTML data cells carry nowrap
    int tabularWidth;                  // characters in the Tabular export
    const wchar_t* untranslatedTitle;  // built-in title (filled by Init)
    int kind;                          // ColumnKind
};

// Width and display position of one column; width 0 hides the column.
struct ColumnEntry {
    int16_t width;
    int16_t position;
};

// The persistent picture of the columns: one entry per column in
// column-number order. Plain data, so the column settings dialog may work on
// a copy.
struct ColumnState {
    // Every entry becomes {100, column number}.
    void Create(int count);

    // True when two or more entries name display position 0.
    bool HasDuplicateFirstPosition() const;

    int Count() const { return count; }

    ColumnEntry entries[kMaxReportColumns];
    int count;
};

// The look of one HTML data cell (filled by ReportModel::CellStyle).
struct CellStyle {
    int backColor;  // 0x00BBGGRR
    int textColor;  // -1 = none
    int fontSize;   // 0 or less = none
    int bold;
    const wchar_t* mark;  // the cell's class in the HTML (a HtmlMark's), or null
};

// One mark of the HTML export's legend: its class, its colours and what it
// means.
struct HtmlMark {
    const wchar_t* mark;
    int backColor;
    int textColor;
    const wchar_t* meaning;
};
constexpr int kMaxHtmlMarks = 4;

// Colours of a list row; -1 leaves the list's own.
struct RowColors {
    COLORREF text;
    COLORREF back;
};

struct ReportItem;
class ReportModel;

// The operations every item record implements, in this order. Records are
// plain data copied bitwise, so the operations live in a static table that
// the record points to instead of a C++ vtable. Texts too long to keep in a
// record stay in the report's text pool, and the record points at them.
struct ReportItemOps {
    // Text of the cell; may return text held in the item or write into
    // buffer (kReportTextChars characters) and return it. model is the
    // report that holds the item (for its display options).
    const wchar_t* (*cellText)(const ReportItem* item, int column, wchar_t* buffer, const ReportModel& model);
    // -1, 0 or 1, or kCompareByText when the column has no ordering of its own.
    int (*compare)(const ReportItem* item, int column, const ReportItem* other);
    // Releases what the item owns.
    void (*destroy)(ReportItem* item);
    // Points the item's texts at copies in pool; false when memory runs
    // out. Null: the item keeps no text outside its record.
    bool (*storeTexts)(ReportItem* item, TextPool& pool);
};

// The common head of every item record; the subclass's data follows it.
struct ReportItem {
    const ReportItemOps* ops;
    uint16_t flags;   // kItemVanished
    uint16_t mark;    // scratch: seen-by-this-scan, then must-be-listed
    int32_t image;    // small-image index last given to the row; -1 = not yet known

    int Compare(int column, const ReportItem* other) const { return ops->compare(this, column, other); }
    void Destroy() { if (ops->destroy) ops->destroy(this); }
    bool IsVanished() const { return (flags & kItemVanished) != 0; }
};

// What a window showing the report does for it. A report without one (the
// command-line export, tests) keeps its rows in the item array only.
class ReportDisplay {
public:
    virtual ~ReportDisplay() = default;
    // Reads the columns' widths and order as the user left them; false when
    // the model's own state stands.
    virtual bool ReadColumnLayout(ColumnState* state) = 0;
    virtual void ApplyColumnLayout(const ColumnState& state) = 0;
    // Re-sorts the shown rows with CompareForList.
    virtual void SortRows() = 0;
    // The header marks the primary sort key.
    virtual void ShowSortKey(int key) = 0;
};

// The items an export writes, in order; null ends them.
class ExportItems {
public:
    virtual ~ExportItems() = default;
    virtual const ReportItem* Next() = 0;
};

class ReportModel {
public:
    ReportModel();
    virtual ~ReportModel();
    ReportModel(const ReportModel&) = delete;
    ReportModel& operator=(const ReportModel&) = delete;

    // ---- What a report overrides --------------------------------------------

    virtual int ItemSize() = 0;
    // Small-image index of the item's row.
    virtual int ItemImage(const ReportItem*) { return 0; }
    // Whether two records denote the same item.
    virtual int SameItem(const ReportItem*, const ReportItem*) { return 0; }
    virtual int IsColumnSearchable(int column) { return column == 0; }
    // 1 when the item passes the view filters (index: its item index).
    virtual int ItemShown(const ReportItem*, int) { return 1; }
    // Colours of list row `row`; false keeps the list's.
    virtual bool ItemColors(const ReportItem*, int, RowColors*) { return false; }
    // The text of one cell in the Properties window: the cell's, unless a
    // model has more to say there.
    virtual const wchar_t* PropertyText(const ReportItem* item, int column, wchar_t* buffer)
    {
        return CellText(item, column, buffer);
    }
    // The colours of one cell; those of its row unless a model says more.
    virtual bool CellColors(const ReportItem* item, int row, int, RowColors* colors)
    {
        return ItemColors(item, row, colors);
    }
    // The value of a cell of a column whose kind is not kColumnText, in the
    // unit ColumnKind names; false for an empty cell.
    virtual bool CellValue(const ReportItem*, int, int64_t*) const { return false; }
    // The marks the HTML export's cells may carry, for its legend; how many.
    virtual int HtmlMarks(HtmlMark*) { return 0; }
    // Exports from a window write the rows of each group together, groups
    // in ascending order, the list's order kept within each; -1 (every
    // item's, by default) keeps the list's order alone.
    virtual int ExportGroup(const ReportItem*) const { return -1; }
    // Whether the Properties window has a row for the column.
    virtual bool ShowsInProperties(int) const { return true; }
    virtual const wchar_t* ProductName() { return L""; }
    virtual const wchar_t* CreatedByText() { return L""; }

    // ---- Set-up -------------------------------------------------------------

    // Copies the column table, sets the options to their defaults and
    // creates the column state.
    int Init();
    // The window that shows the report, or null.
    void SetDisplay(ReportDisplay* display) { display_ = display; }
    ReportDisplay* Display() const { return display_; }
    // The DPI the column pixel sizes are for (96 until set).
    void SetDpi(int dpi) { dpi_ = dpi; }
    int Dpi() const { return dpi_; }
    // The column's default width at the current DPI.
    int DefaultColumnWidth(int column) const;

    // ---- Items ----------------------------------------------------------------

    // Stores a copy of record (ItemSize bytes) and of its texts; returns the
    // stored record, or null when memory for it cannot be obtained.
    ReportItem* AddItem(const ReportItem* record);
    ReportItem* ItemAt(int index);
    int ItemCount() const { return items_.Count(); }
    // The index of a stored item.
    int IndexOf(const ReportItem* item) const;
    // Empties the item array (a full reload) and the texts; the item block
    // stays allocated.
    void ClearItems();
    // Grows the item block at once to hold total items, so that a scan
    // adding thousands of items does not copy the block again every step.
    void ReserveItems(int total);
    // An empty report takes records (of ItemSize bytes each) as its items
    // without copying them, and the pool that holds their texts; records gets
    // the old, empty block. False, and nothing changes, when the report has
    // items or the sizes differ.
    bool AdoptItems(GrowArray& records, TextPool& texts);
    // Where the items' texts are kept: a text stored here lives until the
    // items are cleared or freed.
    TextPool& Texts() { return texts_; }
    // The first stored item that SameItem finds equal to candidate.
    ReportItem* FindItem(const ReportItem* candidate);
    // The cell's text (never null); buffer as for ReportItemOps::cellText.
    const wchar_t* CellText(const ReportItem* item, int column, wchar_t* buffer) const;

    // ---- Columns --------------------------------------------------------------

    int ColumnCount() const { return columnCount_; }
    const ColumnDef& Column(int column) const { return columns_[column]; }
    const ColumnDef* Columns() const { return columns_; }
    // The column state; with a display, as the display last reported it.
    ColumnState& State() { return columnState_; }
    // Takes the display's column layout into State (nothing without one).
    void ReadColumnLayout();
    // The export columns: those chosen by ChooseExportColumns, else the
    // visible columns (width above 0) in display order.
    void BuildExportColumns();
    // The export writes these columns, in this order (repeats allowed),
    // whatever is visible; count 0 returns to the visible columns.
    void ChooseExportColumns(const int* columns, int count);
    // The column a title names, as /sort and /columns take it: the first
    // pass compares whole titles, the second looks for the text inside
    // them, both ignoring case and taking translated and built-in titles;
    // the last column found wins, except that a part of a title finds a
    // column from firstPartColumns on only when none before it has it.
    // -1 when none matches.
    int ColumnByTitle(const wchar_t* title) const;
    // Columns added to a report later are found by a part of their title only
    // when no earlier column has it, so that a script's /sort keeps its column.
    void SetPartialTitleColumns(int firstPartColumns) { partialTitleColumns_ = firstPartColumns; }
    // A comma-separated list of column titles (ColumnByTitle) or 0-based
    // column numbers, spaces around each ignored. Returns how many were
    // filled into columns (capacity entries at most), or -1 with the first
    // entry that names no column copied into unknown (unknownSize characters).
    int ParseColumnList(const wchar_t* list, int* columns, int capacity, wchar_t* unknown, int unknownSize) const;
    int ExportColumnCount() const { return exportColumnCount_; }
    int ExportColumn(int position) const { return exportColumns_[position]; }
    // Reads or writes the Columns and Sort values; the stored widths are in
    // 96-DPI units.
    void LoadSaveColumns(ConfigStore& store);

    // ---- Sorting --------------------------------------------------------------

    void SortBy(int key, bool keepDirection, bool addSecondary);
    void Resort();
    // False, with no key added, when specifier names no column.
    bool AddCommandLineSortKey(const wchar_t* specifier, bool descending);
    void SortItemsForExport();
    // The columns, ascending, that order rows every sort key finds equal, so
    // that the window and every export give them one order.
    void SetTieBreakColumns(const int* columns, int count);
    int PrimarySortKey() const { return primarySortKey_; }
    void SetPrimarySortKey(int key) { primarySortKey_ = key; }
    int SecondarySortKeyCount() const { return secondaryKeyCount_; }
    int SecondarySortKey(int i) const { return secondaryKeys_[i]; }
    int CommandLineSortKeyCount() const { return commandLineKeyCount_; }
    int CommandLineSortKey(int i) const { return commandLineKeys_[i]; }
    // Ordering of two items under the list key, the secondary keys and the
    // tie-break columns.
    int CompareForList(const ReportItem* a, const ReportItem* b);
    // The keys CompareForList goes through, in order (at most
    // kMaxListSortKeys); how many.
    int ListSortKeys(int* keys, int capacity) const;

    // ---- Find ---------------------------------------------------------------

    // Whether a searchable cell of item holds part (anywhere, or as the whole
    // cell), with or without regard to case.
    bool ItemMatchesFind(const ReportItem* item, const wchar_t* part, bool matchCase, bool wholeCell);

    // ---- Export (defined by the writers, report/writers*.cpp) -----------------

    // Writes items to path in format (empty path: standard output). Returns
    // 0 with the last error set when a write failed.
    int WriteItems(const wchar_t* path, int format, bool noBom, ExportItems& items);
    // The command-line export: every exported item of the array. noBom:
    // the byte-order mark is out already (lines before it on standard output).
    int SaveAllItems(const wchar_t* path, int format, bool noBom = false);
    // Sets wideOutput_ and utf8Output_ from saveFileEncoding_ for format.
    void ChooseEncoding(int format);
    // One wide text in the current output encoding.
    int WriteText(ExportOutput& file, const wchar_t* text);
    void SetSaveFileEncoding(int encoding) { saveFileEncoding_ = encoding; }
    int SaveFileEncoding() const { return saveFileEncoding_; }
    bool WideOutput() const { return wideOutput_; }
    bool Utf8Output() const { return utf8Output_; }
    // The report's title (the string titleNumber), and its built-in form.
    virtual const wchar_t* Title();
    virtual const wchar_t* UntranslatedTitle();
    // The look of one HTML data cell; the base gives every cell a white
    // background and no font. `struct` because the operation shares the
    // name of the record type.
    virtual void CellStyle(int format, int position, const ReportItem* item, struct CellStyle* style);
    // The writers' pieces.
    int WriteItem(ExportOutput& file, const ReportItem* item, int format);
    int WriteXmlHeader(ExportOutput& file);
    int WriteXmlFooter(ExportOutput& file);
    int WriteHtmlHeader(ExportOutput& file, int format);
    int WriteHtmlFooter(ExportOutput& file, int format);
    int WriteJsonHeader(ExportOutput& file, int format);
    int WriteJsonFooter(ExportOutput& file, int format);

    // ---- Work buffers ---------------------------------------------------------

    // One of the four buffers of kReportTextChars characters (0 .. 3).
    wchar_t* WorkBuffer(int i) { return workBuffers_[i]; }

    // ---- Options (public so owners and tests can set them) --------------------

    bool reuseVanishedSlots = true;
    bool resortAfterRefresh = true;
    bool selectFirstAfterRefresh = true;
    bool exportHeaderLine = true;  // title line in tab- and comma-delimited exports
    bool plainValues = false;      // exports write each cell as its ColumnKind's plain form
    int titleNumber = 0;
    int defaultSortKey = 0;

    // The last search text of Find (kept across openings).
    wchar_t findText[256] = {};

protected:
    // Subclasses name their column table before Init.
    void SetColumnTable(const ColumnDef* table, int count);
    void SetGrowthStep(int step) { items_.SetStep(step); }
    int CompareByKey(int key, const ReportItem* a, const ReportItem* b);
    int CompareTies(const ReportItem* a, const ReportItem* b);
    void FreeItems();

    const ColumnDef* columnTable_ = nullptr;
    int columnTableCount_ = 0;

    GrowArray items_;
    int itemSize_ = 0;
    TextPool texts_;

    ColumnDef columns_[kMaxReportColumns] = {};
    int columnCount_ = 0;
    int partialTitleColumns_ = 0;  // 0: every column alike
    ColumnState columnState_{};

    int exportColumns_[kMaxReportColumns] = {};
    int exportColumnCount_ = 0;
    int chosenColumns_[kMaxReportColumns] = {};
    int chosenColumnCount_ = 0;

    wchar_t* workBuffers_[4] = {};

    ReportDisplay* display_ = nullptr;
    int dpi_ = 96;

    int primarySortKey_ = 0;
    int secondaryKeys_[kMaxSecondarySortKeys] = {};
    int secondaryKeyCount_ = 0;
    int listSortKey_ = 0;
    int commandLineKeys_[kMaxCommandLineSortKeys] = {};
    int commandLineKeyCount_ = 0;
    static constexpr int kMaxTieBreakColumns = 2;
    int tieBreakColumns_[kMaxTieBreakColumns] = {};
    int tieBreakCount_ = 0;

    // Export state (writers).
    int saveFileEncoding_ = 0;    // SaveFileEncoeding: 0 default, 1 ANSI, 2 UTF-16, 3 UTF-8, 4 UTF-8 without a mark
    bool wideOutput_ = true;      // UTF-16 or UTF-8
    bool utf8Output_ = false;
    bool markOutput_ = true;      // a byte-order mark before a wide output
    bool jsonObjectWritten_ = false;
};
