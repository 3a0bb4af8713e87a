// The channel list: the report of event-log channels, one row per channel.
#pragma once

#include "channels/channel_history.h"
#include "channels/channel_record.h"
#include "report/report_model.h"
#include "util/containers.h"

class AppSettings;
class Baseline;
class ChannelScanResult;
class EventLogSession;
struct QuickFilterParams;

// Column numbers of the channel list (what Columns, Sort and /sort refer to).
enum ChannelColumn {
    kColChannelName = 0,
    kColPublisher = 1,
    kColFilename = 2,
    kColEnabled = 3,
    kColClassic = 4,
    kColMaximumSize = 5,
    kColReachedMaximumSize = 6,
    kColChannelType = 7,
    kColChannelIsolation = 8,
    kColAutoBackup = 9,
    kColRetention = 10,
    kColEventsCount = 11,
    kColOldestRecord = 12,
    kColFileModified = 13,
    kColFileCreated = 14,
    kColFileSize = 15,
    kColFullPath = 16,
    kColAccess = 17,
    kColLevel = 18,
    kColKeywords = 19,
    kColOldestEvent = 20,
    kColNewestEvent = 21,
    kColHistory = 22,
    kColFill = 23,
    kColBaseline = 24,
    kColGrowthPerDay = 25,
    kColSizeNeeded = 26,
    kChannelColumnCount = 27,
    // The list of several computers adds it after the channel columns, so
    // that theirs keep their numbers (ComputerChannelReport).
    kColComputer = 27,
};

extern const ColumnDef kChannelColumns[kChannelColumnCount];

// The colours of a row at risk of losing events.
extern const COLORREF kAtRiskText;
extern const COLORREF kAtRiskBack;

// Which computers' rows a list of several shows (the computers the user
// picked); the rows of the others stay in the list, unshown.
class ComputerRowFilter {
public:
    virtual ~ComputerRowFilter() = default;
    // computer: the row's Computer text, as the report keeps it.
    virtual bool ShowsComputer(const wchar_t* computer) const = 0;
    // The computer's place in the list, as exports order computers.
    virtual int ComputerOrder(const wchar_t* computer) const = 0;
};

class ChannelReport : public ReportModel {
public:
    // settings (may be null: no view filters, local times) supplies the view
    // options and the quick filter; it must outlive the report.
    explicit ChannelReport(const AppSettings* settings = nullptr);
    void SetSettings(const AppSettings* settings) { settings_ = settings; }

    // The base Init with the channel columns, then: no reuse of vanished
    // slots, growth step 64, title string 8.
    int Init();

    int ItemSize() override;
    int ItemImage(const ReportItem* item) override;
    int SameItem(const ReportItem* candidate, const ReportItem* existing) override;
    int IsColumnSearchable(int column) override;
    int ItemShown(const ReportItem* item, int index) override;
    bool ItemColors(const ReportItem* item, int row, RowColors* colors) override;
    // A setting the baseline expects shows the expected value beside the actual.
    const wchar_t* PropertyText(const ReportItem* item, int column, wchar_t* buffer) override;
    // The cells in which a channel does not meet the baseline stand out.
    bool CellColors(const ReportItem* item, int row, int column, RowColors* colors) override;
    bool CellValue(const ReportItem* item, int column, int64_t* value) const override;
    // The HTML export marks cells as the list colours them.
    void CellStyle(int format, int position, const ReportItem* item, struct CellStyle* style) override;
    int HtmlMarks(HtmlMark* marks) override;
    // A list of several computers exports them in the order they are listed,
    // as the command line does.
    int ExportGroup(const ReportItem* item) const override;
    // The Computer row only for a list of several computers.
    bool ShowsInProperties(int column) const override { return column != kColComputer || computerFilter_; }
    const wchar_t* ProductName() override;
    const wchar_t* CreatedByText() override;

    // Times in the cells in UTC instead of local time.
    bool UtcTimes() const;

    // Whether a column that needs the event times (Oldest Event, Newest
    // Event, History, Growth per Day, Size Needed) is among the export columns (BuildExportColumns): in
    // the window those shown, on the command line those chosen.
    bool ExportsHistory();
    // Whether the column's cells need the event times.
    static bool NeedsEventTimes(int column);
    // The item's risk under the settings' warning span (none without settings).
    LogRisk RiskOf(const ReportItem* item) const;
    // The days Size Needed keeps: those of SetPlanDays, else the settings'
    // warning span; 0 for none.
    int PlanDays() const;
    void SetPlanDays(int days) { planDays_ = days; }
    // Shows only the logs whose maximum size cannot keep PlanDays.
    void ShowOnlyShortOfPlan(bool only) { onlyShortOfPlan_ = only; }
    // The baseline the Baseline column and its view option check against;
    // null for none. It must outlive its use here.
    void SetBaseline(const Baseline* baseline) { baseline_ = baseline; }
    const Baseline* CurrentBaseline() const { return baseline_; }
    // The BaselineSetting bits the channel lacks, and whether a section
    // matches it at all.
    unsigned BaselineDifferencesOf(const ChannelRecord& channel, bool* matched) const;

    // Reads every channel of session's computer and merges the readings into
    // the items (update in place, append new, mark vanished). A remote
    // session that is not open lists nothing.
    void ScanChannels(const EventLogSession& session, const HistoryReading& history = HistoryReading());
    // The same merge for records read apart from the report (a scan on
    // another thread); takes its error as the scan error.
    void MergeScan(ChannelScanResult& scan);

    // The code of the channel path the last scan could not read, or 0 when
    // it read the whole enumeration. The list then ends before that path.
    DWORD ScanError() const { return scanError_; }

    // Recomputes hiddenByQuickFilter of every item when the quick filter is
    // in use.
    void ApplyQuickFilter();
    // The same for one item, read after the last pass.
    void ApplyQuickFilterTo(int index);
    // Shows only the rows whose computer filter shows; null shows all. It
    // must outlive its use here.
    void SetComputerFilter(const ComputerRowFilter* filter) { computerFilter_ = filter; }
    int ItemFailsQuickFilter(const ReportItem* item);
    bool TextMatchesQuickFilter(const wchar_t* cellText) const;

    ChannelRecord* ChannelAt(int index) { return AsChannel(ItemAt(index)); }

private:
    enum class CellMark { None, Differs, AtRisk };
    // What a cell stands out for: a setting the baseline expects otherwise
    // (and the Baseline cell of such a channel), else a log at risk.
    CellMark MarkOf(const ReportItem* item, int column) const;

    const AppSettings* settings_ = nullptr;
    const Baseline* baseline_ = nullptr;
    const QuickFilterParams* quickFilter_ = nullptr;
    const ComputerRowFilter* computerFilter_ = nullptr;
    StringList quickFilterTokens_;
    DWORD scanError_ = 0;
    int planDays_ = 0;
    bool onlyShortOfPlan_ = false;
};
