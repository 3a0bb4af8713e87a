/*
 * Makes channel records the items of a report model and decides how they appear. kChannelItemOps
 * gives the report the cell text, comparison and text-storing functions; StoreChannelTexts and
 * UpdateChannel put a record's texts into the report's pool, sharing the repeating ones.
 * ChannelReport decides which rows show (computer, plan, settings and quick filter) and checks
 * each channel against a loaded baseline and the settings' risk rule. Those checks become one cell
 * mark, which CellColors, CellStyle and HtmlMarks each render. The quick filter is worked out
 * ahead of time: ApplyQuickFilter and ApplyQuickFilterTo store a hidden flag in each record, which
 * ItemShown only reads.
 */
#include "channels/channel_report.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "channels/baseline.h"
#include "channels/channel_cells.h"
#include "channels/channel_history.h"
#include "channels/channel_text.h"
#include "channels/retention_plan.h"
#include "resources/resource.h"
#include "settings/app_settings.h"
#include "settings/language_file.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

// Dark red on light red, apart from the odd rows' grey.
constexpr COLORREF kBaselineDifferText = 0x000000A0;
constexpr COLORREF kBaselineDifferBack = 0x00D8D8FF;
// The classes of the HTML export's marked cells.
const wchar_t kMarkAtRisk[] = L"at-risk";
const wchar_t kMarkDiffers[] = L"differs";

template <typename T>
int Order(T a, T b)
{
    // A three-way result from < and > alone.
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Present values sort after absent ones; two of the same presence by value,
// compared as T.
template <typename T>
int OrderPresentAs(int32_t presentA, T a, int32_t presentB, T b)
{
    // A present value against an absent one gives Order(1, 0) = 1, so absent values sort first in
    // ascending order whatever they hold.
    const int byPresence = Order(presentA ? 1 : 0, presentB ? 1 : 0);
    if (byPresence != 0)
        return byPresence;
    return Order(a, b);
}

int OrderPresent(int32_t presentA, uint64_t a, int32_t presentB, uint64_t b)
{
    // Both values go through Signed before comparing, as the size and time columns do.
    return OrderPresentAs(presentA, Signed(a), presentB, Signed(b));
}

// What KeepDays asks of the maximum size: ">= N KB", or that it cannot
// hold the days; empty while the rate is unknown.
void KeepDaysText(const BaselineExpectation& expected, const ChannelRecord& channel, wchar_t* wanted)
{
    const SizePlan plan = KeepDaysPlan(expected, channel);
    if (!plan.known)
        return;
    if (plan.cannotHold) {
        // The days cannot be held at the known rate, so the text says so instead of giving a size.
        FormatCannotHoldDays(expected.keepDays, wanted, kAccessChars);
        return;
    }
    wchar_t size[kSizeCellChars];
    FormatSizeKb(Signed(plan.neededKb), size);
    // _snwprintf leaves no terminator when the text fills the bound, so the last character is set
    // to one.
    _snwprintf(wanted, kAccessChars - 1, L">= %s", size);
    wanted[kAccessChars - 1] = L'\0';
}

int ChannelCompare(const ReportItem* item, int column, const ReportItem* otherItem)
{
    const ChannelRecord& a = *AsChannel(item);
    const ChannelRecord& b = *AsChannel(otherItem);
    switch (column) {
    case kColMaximumSize:
        return Order(Signed(a.maxSize), Signed(b.maxSize));
    case kColEventsCount:
        return OrderPresent(a.eventsCountPresent, a.eventsCount, b.eventsCountPresent, b.eventsCount);
    case kColOldestRecord:
        return OrderPresent(a.oldestRecordPresent, a.oldestRecord, b.oldestRecordPresent, b.oldestRecord);
    case kColFileModified:
        // File times are compared as their 64-bit values through FileTimeValue.
        return Order(Signed(FileTimeValue(a.fileEntry.ftLastWriteTime)), Signed(FileTimeValue(b.fileEntry.ftLastWriteTime)));
    case kColFileCreated:
        return Order(Signed(FileTimeValue(a.fileEntry.ftCreationTime)), Signed(FileTimeValue(b.fileEntry.ftCreationTime)));
    case kColFileSize:
        return Order(Signed(LogFileSize(a)), Signed(LogFileSize(b)));
    case kColLevel:
        return OrderPresent(a.levelPresent, a.level, b.levelPresent, b.level);
    // The mask is compared unsigned, so 0x8000000000000000 sorts above 1.
    case kColKeywords:
        // A mask's top bit is a value like any other.
        return OrderPresentAs(a.keywordsPresent, a.keywords, b.keywordsPresent, b.keywords);
    case kColOldestEvent:
        return OrderPresent(a.historyPresent, a.oldestEvent, b.historyPresent, b.oldestEvent);
    case kColNewestEvent:
        return OrderPresent(a.historyPresent, a.newestEvent, b.historyPresent, b.newestEvent);
    case kColHistory:
        return OrderPresent(a.historyPresent, HistorySpan(a), b.historyPresent, HistorySpan(b));
    case kColFill:
        return Order(ChannelFill(a), ChannelFill(b));
    case kColGrowthPerDay:
    case kColSizeNeeded: {
        // The size needed grows with the rate, and "cannot hold" is the
        // fastest: one order serves both, whatever the days.
        double growthA = 0;
        double growthB = 0;
        const bool knownA = GrowthPerDay(a, &growthA);
        const bool knownB = GrowthPerDay(b, &growthB);
        // An unknown rate sorts before any known one; two unknown rates compare equal.
        if (knownA != knownB)
            return knownA ? 1 : -1;
        return knownA ? Order(growthA, growthB) : 0;
    }
    default:
        // Columns with no numeric order here return kCompareByText.
        return kCompareByText;
    }
}

// The next piece of text up to a delimiter, without leading and trailing
// spaces and at most 1022 characters; empty pieces count. Returns false at
// the end of the text.
bool NextToken(const wchar_t* text, int* position, const wchar_t* delimiters, wchar_t* token, int size)
{
    int start = *position;
    if (text[start] == L'\0')
        return false;
    int end = start;
    while (text[end] != L'\0' && !wcschr(delimiters, text[end]))
        ++end;
    int length = end - start;
    // The 1022 cap applies before the spaces are trimmed; size then bounds the copy.
    if (length > 1022)
        length = 1022;
    while (length > 0 && text[start] == L' ') {
        ++start;
        --length;
    }
    while (length > 0 && text[start + length - 1] == L' ')
        --length;
    if (length > size - 1)
        length = size - 1;
    wmemcpy(token, text + start, static_cast<size_t>(length));
    token[length] = L'\0';
    *position = text[end] != L'\0' ? end + 1 : end;
    return true;
}

bool StoreChannelItemTexts(ReportItem* item, TextPool& pool)
{
    return StoreChannelTexts(AsChannel(item), pool);
}

// The copy of text to keep: kept when unchanged, else stored anew.
const wchar_t* KeepText(const wchar_t* kept, const wchar_t* text, bool shared, TextPool& pool)
{
    // An unchanged text keeps its pooled copy, so an update adds nothing to the pool for it.
    if (wcscmp(kept, text) == 0)
        return kept;
    return shared ? pool.Share(text) : pool.Add(text);
}

// A record's six texts, each null when the pool had no room for it.
struct RecordTexts {
    const wchar_t* name;
    const wchar_t* publisher;
    const wchar_t* logFilePath;
    const wchar_t* remoteFilePath;
    const wchar_t* access;
    const wchar_t* computer;

    bool Complete() const { return name && publisher && logFilePath && remoteFilePath && access && computer; }
    void SetOn(ChannelRecord* record) const
    {
        record->name = name;
        record->publisher = publisher;
        record->logFilePath = logFilePath;
        record->remoteFilePath = remoteFilePath;
        record->access = access;
        record->computer = computer;
    }
};

}  // namespace

const ReportItemOps kChannelItemOps = {
    ChannelCellText,
    ChannelCompare,
    nullptr,  // the report's pool owns the texts
    StoreChannelItemTexts,
};

void InitChannelRecord(ChannelRecord* record)
{
    // Zeroed first; each text then points at an empty literal, so no text pointer is null.
    memset(static_cast<void*>(record), 0, sizeof(ChannelRecord));
    record->ops = &kChannelItemOps;
    record->name = L"";
    record->publisher = L"";
    record->logFilePath = L"";
    record->remoteFilePath = L"";
    record->access = L"";
    record->computer = L"";
}

bool IsAlwaysOnChannel(const wchar_t* name)
{
    static const wchar_t* const kAlwaysOn[] = {L"Application", L"System", L"Security"};
    for (const wchar_t* classic : kAlwaysOn) {
        // Ordinal, case-insensitive comparison of whole null-terminated names: "system" matches,
        // "System2" does not.
        if (CompareStringOrdinal(name, -1, classic, -1, TRUE) == CSTR_EQUAL)
            return true;
    }
    return false;
}

// Publishers and access texts repeat across channels and are kept once;
// names and paths are each channel's own.
bool StoreChannelTexts(ChannelRecord* record, TextPool& pool)
{
    const RecordTexts texts = {pool.Add(record->name), pool.Share(record->publisher), pool.Add(record->logFilePath),
                               pool.Add(record->remoteFilePath), pool.Share(record->access),
                               pool.Share(record->computer)};
    // All six texts are stored before any is set, so when one fails the record keeps all its own
    // pointers.
    if (!texts.Complete())
        return false;
    texts.SetOn(record);
    return true;
}

bool UpdateChannel(ChannelRecord* record, const ChannelRecord& reading, TextPool& pool)
{
    const RecordTexts texts = {KeepText(record->name, reading.name, false, pool),
                               KeepText(record->publisher, reading.publisher, true, pool),
                               KeepText(record->logFilePath, reading.logFilePath, false, pool),
                               KeepText(record->remoteFilePath, reading.remoteFilePath, false, pool),
                               KeepText(record->access, reading.access, true, pool),
                               KeepText(record->computer, reading.computer, true, pool)};
    if (!texts.Complete())
        return false;
    // The whole reading is copied, ops and every flag included, hiddenByQuickFilter too; then the
    // six text pointers are replaced by the pooled ones.
    memcpy(static_cast<void*>(record), &reading, sizeof(ChannelRecord));
    texts.SetOn(record);
    return true;
}

const COLORREF kAtRiskText = RGB(0x5C, 0x2B, 0x00);
const COLORREF kAtRiskBack = RGB(0xFF, 0xD8, 0x8C);

ChannelReport::ChannelReport(const AppSettings* settings) : settings_(settings)
{
    SetColumnTable(kChannelColumns, kChannelColumnCount);
    SetPartialTitleColumns(kColOldestEvent);
    const int ties[] = {kColChannelName};
    SetTieBreakColumns(ties, 1);
}

int ChannelReport::Init()
{
    const int ok = ReportModel::Init();
    reuseVanishedSlots = false;
    SetGrowthStep(64);
    titleNumber = IDS_CHANNELS_TITLE;
    return ok;
}

int ChannelReport::ItemImage(const ReportItem* item)
{
    // Image 0 for an enabled channel, 1 for a disabled one.
    return AsChannel(item)->enabled ? 0 : 1;
}

int ChannelReport::SameItem(const ReportItem* candidate, const ReportItem* existing)
{
    const ChannelRecord& a = *AsChannel(candidate);
    const ChannelRecord& b = *AsChannel(existing);
    // A row is the same channel only when both its name and its computer match, without regard to
    // case, so one channel read from two computers gives two rows.
    return EqualTextNoCase(a.name, b.name) && EqualTextNoCase(a.computer, b.computer) ? 1 : 0;
}

int ChannelReport::ItemSize()
{
    return static_cast<int>(sizeof(ChannelRecord));
}

int ChannelReport::IsColumnSearchable(int)
{
    return 1;
}

bool ChannelReport::UtcTimes() const
{
    // Without settings, times are not shown as UTC.
    return settings_ && settings_->showTimeInGmt;
}

bool ChannelReport::NeedsEventTimes(int column)
{
    // The columns worked out from the oldest and newest event times; growth per day and size
    // needed rest on them too.
    return column == kColOldestEvent || column == kColNewestEvent || column == kColHistory ||
           column == kColGrowthPerDay || column == kColSizeNeeded;
}

bool ChannelReport::ExportsHistory()
{
    // Rebuilt first, so the check sees the current choice of export columns.
    BuildExportColumns();
    for (int i = 0; i < ExportColumnCount(); ++i) {
        if (NeedsEventTimes(ExportColumn(i)))
            return true;
    }
    return false;
}

int ChannelReport::PlanDays() const
{
    // A positive planDays_ wins; otherwise the settings' warnDays, and 0 without settings.
    if (planDays_ > 0)
        return planDays_;
    return settings_ ? settings_->warnDays : 0;
}

LogRisk ChannelReport::RiskOf(const ReportItem* item) const
{
    // Without settings, no channel is at risk.
    return settings_ ? ChannelRisk(*AsChannel(item), settings_->warnDays) : LogRisk::None;
}

int ChannelReport::ItemShown(const ReportItem* item, int)
{
    const ChannelRecord& c = *AsChannel(item);
    // The computer and plan filters apply even without settings; each of the others needs them.
    if (computerFilter_ && !computerFilter_->ShowsComputer(c.computer))
        return 0;
    if (onlyShortOfPlan_ && !ShortOfPlan(c, PlanSize(c, PlanDays())))
        return 0;
    if (!settings_)
        return 1;
    if (settings_->showOnlyAtRisk && RiskOf(item) == LogRisk::None)
        return 0;
    if (settings_->showOnlyEnabled && !c.enabled)
        return 0;
    // An unknown count (analytic and debug logs, logs that cannot be opened) is not 0.
    if (settings_->hideChannelsZeroEvents && c.eventsCountPresent && c.eventsCount == 0)
        return 0;
    // Reads the flag ApplyQuickFilter stored; the filter text itself is not matched here.
    if (settings_->useQuickFilter && c.hiddenByQuickFilter)
        return 0;
    // A channel with no baseline rule yields no differences and is hidden, as is one that meets
    // all its rules.
    if (settings_->showOnlyNotMeetingBaseline && baseline_) {
        bool matched = false;
        if (!BaselineDifferencesOf(c, &matched))
            return 0;
    }
    return 1;
}

unsigned ChannelReport::BaselineDifferencesOf(const ChannelRecord& channel, bool* matched) const
{
    BaselineExpectation expected;
    *matched = baseline_ && baseline_->Expect(channel.name, &expected);
    // Differences are worked out only for a matched channel, otherwise 0.
    return *matched ? BaselineDifferences(expected, channel) : 0;
}

const wchar_t* ChannelReport::PropertyText(const ReportItem* item, int column, wchar_t* buffer)
{
    const wchar_t* actual = CellText(item, column, buffer);
    BaselineExpectation expected;
    // Without a baseline rule for this channel, the cell's own text is returned unchanged.
    if (!baseline_ || !baseline_->Expect(AsChannel(item)->name, &expected))
        return actual;
    wchar_t wanted[kAccessChars];
    wanted[0] = L'\0';
    const bool retention = (expected.set & kBaselineRetention) != 0;
    switch (column) {
    case kColEnabled:
        if (expected.set & kBaselineEnabled)
            CopyBounded(wanted, YesNo(expected.enabled), kAccessChars);
        break;
    case kColMaximumSize:
        // The rule the size falls short of: KeepDays' when it does.
        if ((expected.set & kBaselineMaxSize) &&
            !(BaselineDifferences(expected, *AsChannel(item)) & kBaselineKeepDays)) {
            wchar_t size[kSizeCellChars];
            FormatSizeKb(expected.maxSizeKb, size);
            _snwprintf(wanted, kAccessChars - 1, L"%s%s",
                       expected.sizeRule == SizeRule::AtLeast  ? L">= "
                       : expected.sizeRule == SizeRule::AtMost ? L"<= "
                                                               : L"",
                       size);
            wanted[kAccessChars - 1] = L'\0';
        } else {
            KeepDaysText(expected, *AsChannel(item), wanted);
        }
        break;
    case kColAutoBackup:
        // Mode 1 expects auto backup and any nonzero mode expects retention: mode 1 shows yes in
        // both columns, mode 2 yes for retention and no for auto backup, mode 0 no in both.
        if (retention)
            CopyBounded(wanted, YesNo(expected.retentionMode == 1), kAccessChars);
        break;
    case kColRetention:
        if (retention)
            CopyBounded(wanted, YesNo(expected.retentionMode != 0), kAccessChars);
        break;
    case kColAccess:
        if (expected.set & kBaselineAccess)
            CopyBounded(wanted, expected.access, kAccessChars);
        break;
    default:
        break;
    }
    // A column with no expectation, or one that yields no text, keeps the plain cell text.
    if (!wanted[0])
        return actual;
    // actual may be buffer itself: formatted through a copy.
    wchar_t* copy = WorkBuffer(2);
    CopyBounded(copy, actual, kReportTextChars);
    // The format takes the actual text, then the wanted one; the result is cut to kReportTextChars
    // - 1 characters and terminated.
    _snwprintf(buffer, kReportTextChars - 1, Text(IDS_BASELINE_EXPECTED), copy, wanted);
    buffer[kReportTextChars - 1] = L'\0';
    return buffer;
}

ChannelReport::CellMark ChannelReport::MarkOf(const ReportItem* item, int column) const
{
    // A baseline difference wins over risk, and the baseline column is marked when any rule
    // differs.
    if (baseline_) {
        bool matched = false;
        const unsigned differs = BaselineDifferencesOf(*AsChannel(item), &matched);
        for (const BaselineColumn& each : kBaselineColumns) {
            if ((differs & each.setting) && (column == each.column || column == kColBaseline))
                return CellMark::Differs;
        }
    }
    // A size needed above the maximum warns as a log at risk does.
    if (column == kColSizeNeeded) {
        const ChannelRecord& channel = *AsChannel(item);
        if (ShortOfPlan(channel, PlanSize(channel, PlanDays())))
            return CellMark::AtRisk;
    }
    // Otherwise the row's risk marks every one of its columns alike.
    return RiskOf(item) != LogRisk::None ? CellMark::AtRisk : CellMark::None;
}

bool ChannelReport::CellColors(const ReportItem* item, int row, int column, RowColors* colors)
{
    // The cell's mark comes first; an unmarked cell falls back to the row colours of ItemColors.
    switch (MarkOf(item, column)) {
    case CellMark::Differs:
        colors->text = kBaselineDifferText;
        colors->back = kBaselineDifferBack;
        return true;
    case CellMark::AtRisk:
        colors->text = kAtRiskText;
        colors->back = kAtRiskBack;
        return true;
    case CellMark::None:
        break;
    }
    return ItemColors(item, row, colors);
}

bool ChannelReport::CellValue(const ReportItem* item, int column, int64_t* value) const
{
    // These two depend on the plan's days, so they take PlanDays as well as the record.
    if (column == kColGrowthPerDay || column == kColSizeNeeded)
        return PlanCellValue(*AsChannel(item), column, PlanDays(), value);
    return ChannelCellValue(*AsChannel(item), column, value);
}

void ChannelReport::CellStyle(int format, int position, const ReportItem* item, struct CellStyle* style)
{
    // The base style is taken first so that its font size and boldness survive a mark;
    // ExportColumn maps the export position to its column.
    ReportModel::CellStyle(format, position, item, style);
    switch (MarkOf(item, ExportColumn(position))) {
    case CellMark::Differs:
        *style = {static_cast<int>(kBaselineDifferBack), static_cast<int>(kBaselineDifferText), style->fontSize,
                  style->bold, kMarkDiffers};
        break;
    case CellMark::AtRisk:
        *style = {static_cast<int>(kAtRiskBack), static_cast<int>(kAtRiskText), style->fontSize, style->bold,
                  kMarkAtRisk};
        break;
    case CellMark::None:
        break;
    }
}

// A mark is in the legend when the report can make it: with the settings'
// risk rule, with a baseline loaded.
int ChannelReport::HtmlMarks(HtmlMark* marks)
{
    // marks needs room for two entries; the count returned is 0, 1 or 2.
    int count = 0;
    if (settings_)
        marks[count++] = {kMarkAtRisk, static_cast<int>(kAtRiskBack), static_cast<int>(kAtRiskText),
                          Text(IDS_LEGEND_AT_RISK)};
    if (baseline_)
        marks[count++] = {kMarkDiffers, static_cast<int>(kBaselineDifferBack), static_cast<int>(kBaselineDifferText),
                          Text(IDS_LEGEND_BASELINE_DIFFERS)};
    return count;
}

bool ChannelReport::ItemColors(const ReportItem* item, int row, RowColors* colors)
{
    // Dark text on amber, over the odd/even marking; a selected row is
    // drawn in the list's own selection colours.
    if (RiskOf(item) != LogRisk::None) {
        colors->text = kAtRiskText;
        colors->back = kAtRiskBack;
        return true;
    }
    // Even rows, row 0 included, keep the list's default colours.
    if (!settings_ || !settings_->markOddEvenRows || (row & 1) == 0)
        return false;
    colors->text = 0;
    colors->back = 0xE0E0E0;
    return true;
}

const wchar_t* ChannelReport::ProductName()
{
    return L"Tallowmere";
}

const wchar_t* ChannelReport::CreatedByText()
{
    return Text(IDS_CREATED_BY);
}

// ---- Quick filter ---------------------------------------------------------------

void ChannelReport::ApplyQuickFilter()
{
    if (!settings_ || !settings_->useQuickFilter)
        return;
    // Read from the settings on each pass; quickFilter_ keeps pointing at them for later single
    // rows.
    quickFilter_ = &settings_->quickFilter;
    const int findMode = quickFilter_->findMode;
    // Tokens are rebuilt only in the word and string modes; any other mode matches the whole text.
    if (findMode == QuickFilterParams::kFindWords || findMode == QuickFilterParams::kFindStrings) {
        quickFilterTokens_.Clear();
        const wchar_t* delimiters = findMode == QuickFilterParams::kFindWords ? L" " : L",";
        wchar_t token[1024];
        int position = 0;
        while (NextToken(quickFilter_->text, &position, delimiters, token, 1024))
            quickFilterTokens_.Add(token);
    }
    // Visible-columns mode needs the current export columns before any row is tested.
    if (quickFilter_->columnsMode == QuickFilterParams::kColumnsVisible)
        BuildExportColumns();
    // Each row's flag is recomputed here, so ItemShown needs no matching of its own.
    for (int i = 0; i < ItemCount(); ++i)
        ChannelAt(i)->hiddenByQuickFilter = ItemFailsQuickFilter(ItemAt(i));
}

int ChannelReport::ExportGroup(const ReportItem* item) const
{
    // -1 without a computer filter, otherwise the computer's order in that filter.
    return computerFilter_ ? computerFilter_->ComputerOrder(AsChannel(item)->computer) : -1;
}

void ChannelReport::ApplyQuickFilterTo(int index)
{
    if (!settings_ || !settings_->useQuickFilter)
        return;
    // Before the first whole pass there are no tokens yet, so the whole list is filtered instead
    // of one row.
    if (!quickFilter_) {
        ApplyQuickFilter();
        return;
    }
    ChannelAt(index)->hiddenByQuickFilter = ItemFailsQuickFilter(ItemAt(index));
}

int ChannelReport::ItemFailsQuickFilter(const ReportItem* item)
{
    // An empty filter text hides no row.
    if (!quickFilter_ || quickFilter_->text[0] == L'\0')
        return 0;
    const bool visibleOnly = quickFilter_->columnsMode == QuickFilterParams::kColumnsVisible;
    const int count = visibleOnly ? ExportColumnCount() : ColumnCount();
    // Work buffer 3 keeps this cell text apart from buffer 2, which PropertyText uses for its
    // copy.
    wchar_t* buffer = WorkBuffer(3);
    for (int i = 0; i < count; ++i) {
        const int column = visibleOnly ? ExportColumn(i) : i;
        const wchar_t* text = CellText(item, column, buffer);
        // One matching column keeps the row; it is hidden only when no column matches.
        if (TextMatchesQuickFilter(text))
            return 0;
    }
    return 1;
}

bool ChannelReport::TextMatchesQuickFilter(const wchar_t* cellText) const
{
    const int findMode = quickFilter_->findMode;
    if (findMode == QuickFilterParams::kFindWords || findMode == QuickFilterParams::kFindStrings) {
        // Any token found anywhere in the cell, without regard to case, is a match.
        for (int i = 0; i < quickFilterTokens_.Count(); ++i)
            if (FindPartNoCase(cellText, quickFilterTokens_.Get(i)) >= 0)
                return true;
        return false;
    }
    return FindPartNoCase(cellText, quickFilter_->text) >= 0;
}
