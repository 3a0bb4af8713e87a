/*
 * Turns one ChannelRecord into the text and the sortable number of each column of the channel
 * list, and holds the table that describes those columns. ChannelCellText is the entry point. It
 * treats the item and model as ChannelRecord and ChannelReport and empties the caller's buffer. It
 * then returns a record field directly, or text that the config, log, baseline or plan helpers
 * built in the buffer. A helper that writes nothing leaves the cell empty. ChannelCellValue and
 * PlanCellValue give the same columns as numbers, with a flag for whether there is one.
 * kBaselineColumns ties each baseline setting bit to the column that names it.
 */
#include "channels/channel_cells.h"

#include <stdio.h>
#include <wchar.h>

#include "channels/baseline.h"
#include "channels/channel_history.h"
#include "channels/channel_text.h"
#include "channels/retention_plan.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "util/paths.h"

namespace {

constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kMaskText = kColumnWidthAndText;
constexpr int kMaskAligned = kColumnAligned;

// BaselineCellText writes up to this many characters, terminator included, into the caller's
// buffer.
constexpr int kBaselineCellChars = 256;
// Room for two date-time parts plus two more characters.
constexpr int kTimeCellChars = 2 * kDateTimePartChars + 2;

FILETIME AsFileTime(uint64_t value)
{
    FILETIME time;
    // The low 32 bits go to dwLowDateTime and the high 32 to dwHighDateTime; 0x0000000100000002
    // gives high 1 and low 2.
    time.dwLowDateTime = static_cast<DWORD>(value);
    time.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return time;
}

// The cells of the channel's configuration; empty while it is unread.
const wchar_t* ConfigCellText(const ChannelRecord& c, int column, wchar_t* buffer)
{
    // An unread configuration leaves every one of these columns empty, even where the field holds
    // zero.
    if (!c.configRead)
        return L"";
    switch (column) {
    case kColEnabled:
        return YesNo(c.enabled);
    case kColClassic:
        return YesNo(c.classic);
    case kColMaximumSize:
        // maxSize is in bytes; the shift keeps whole kilobytes, so 1052672 bytes shows as 1028.
        FormatSizeKb(Signed(c.maxSize >> 10), buffer);
        return buffer;
    case kColReachedMaximumSize:
        return YesNo(c.reachedMaxSize);
    case kColAutoBackup:
        return YesNo(c.autoBackup);
    case kColRetention:
        return YesNo(c.retention);
    case kColAccess:
        return c.access;
    case kColLevel:
        if (c.levelPresent)
            _snwprintf(buffer, kGroupedNumberChars - 1, L"%u", static_cast<unsigned>(c.level));
        buffer[kGroupedNumberChars - 1] = L'\0';
        return buffer;
    case kColKeywords:
        if (c.keywordsPresent)
            _snwprintf(buffer, kGroupedNumberChars - 1, L"0x%016I64X", static_cast<unsigned long long>(c.keywords));
        buffer[kGroupedNumberChars - 1] = L'\0';
        return buffer;
    default:
        return buffer;
    }
}

// The cells of the log's statistics, its file and its events.
const wchar_t* LogCellText(const ChannelRecord& c, int column, bool utc, wchar_t* buffer)
{
    switch (column) {
    case kColEventsCount:
        // Each cell is written only when its value is present. Otherwise the buffer
        // ChannelCellText emptied stays empty.
        if (c.eventsCountPresent)
            FormatGroupedNumber(Signed(c.eventsCount), buffer, kGroupedNumberChars);
        return buffer;
    case kColOldestRecord:
        if (c.oldestRecordPresent) {
            // The record number is printed without the digit grouping the events count gets.
            _snwprintf(buffer, kGroupedNumberChars - 1, L"%I64d", static_cast<long long>(Signed(c.oldestRecord)));
            buffer[kGroupedNumberChars - 1] = L'\0';
        }
        return buffer;
    case kColFileModified:
        if (c.fileFound)
            FormatFileTime(c.fileEntry.ftLastWriteTime, utc, buffer, kTimeCellChars);
        return buffer;
    case kColFileCreated:
        if (c.fileFound)
            FormatFileTime(c.fileEntry.ftCreationTime, utc, buffer, kTimeCellChars);
        return buffer;
    case kColFileSize:
        if (c.fileFound)
            FormatGroupedNumber(Signed(LogFileSize(c)), buffer, kGroupedNumberChars);
        return buffer;
    case kColOldestEvent:
        if (c.historyPresent)
            FormatFileTime(AsFileTime(c.oldestEvent), utc, buffer, kTimeCellChars);
        return buffer;
    case kColNewestEvent:
        if (c.historyPresent)
            FormatFileTime(AsFileTime(c.newestEvent), utc, buffer, kTimeCellChars);
        return buffer;
    case kColHistory:
        if (c.historyPresent)
            FormatHistorySpan(HistorySpan(c), Text(IDS_DAY_UNIT), buffer, kGroupedNumberChars);
        return buffer;
    case kColFill: {
        // A negative fill means unknown and leaves the cell empty; 73 shows as "73 %".
        const int fill = ChannelFill(c);
        if (fill >= 0)
            _snwprintf(buffer, kGroupedNumberChars - 1, L"%d %%", fill);
        buffer[kGroupedNumberChars - 1] = L'\0';
        return buffer;
    }
    default:
        return buffer;
    }
}

// "OK", or the titles of the columns that differ from the baseline, in the
// list's order; empty when no section names the channel.
const wchar_t* BaselineCellText(const ChannelRecord& c, const ChannelReport& report, wchar_t* buffer)
{
    bool matched = false;
    // differs is a bit set of the baseline settings the channel breaks. matched tells whether any
    // baseline section names the channel at all.
    const unsigned differs = report.BaselineDifferencesOf(c, &matched);
    if (!matched)
        return buffer;
    if (!differs)
        return Text(IDS_BASELINE_OK);
    int length = 0;
    int listedColumn = -1;
    // The titles follow kBaselineColumns' order. Only consecutive entries are checked for a shared
    // column, so entries that share a column must sit next to each other. If MaxSize and KeepDays
    // both differ, "Maximum Size" is named once.
    for (const BaselineColumn& each : kBaselineColumns) {
        // MaxSize and KeepDays share one column: named once.
        if (!(differs & each.setting) || !each.listed || each.column == listedColumn)
            continue;
        listedColumn = each.column;
        // A title set as text wins; otherwise the column's string resource is used.
        const wchar_t* title = kChannelColumns[each.column].titleText;
        if (!title)
            title = Text(kChannelColumns[each.column].titleNumber);
        // Every title after the first gets ", " before it, giving e.g. "Enabled, Retention".
        length += _snwprintf(buffer + length, kBaselineCellChars - 1 - length, length ? L", %s" : L"%s", title);
        // Stops once the list no longer fits the cell.
        if (length < 0 || length >= kBaselineCellChars - 1)
            break;
    }
    // Terminates the text even when the last write filled the room.
    buffer[kBaselineCellChars - 1] = L'\0';
    return buffer;
}

// Growth per Day and Size Needed; empty while the rate is unknown.
const wchar_t* PlanCellText(const ChannelRecord& c, int column, int days, wchar_t* buffer)
{
    double perDay = 0;
    if (column == kColGrowthPerDay) {
        if (GrowthPerDay(c, &perDay))
            FormatSizeKb(static_cast<int64_t>(perDay / 1024.0 + 0.5), buffer);
        return buffer;
    }
    const SizePlan plan = PlanSize(c, days);
    // "Cannot hold" wins over a known size.
    if (plan.cannotHold)
        FormatCannotHoldDays(days, buffer, kSizeCellChars);
    else if (plan.known)
        FormatSizeKb(Signed(plan.neededKb), buffer);
    return buffer;
}

}  // namespace

// The retention bit appears twice. The unlisted entry on the AutoBackup column is skipped by
// BaselineCellText, so a retention difference is named only by the Retention column's title.
const BaselineColumn kBaselineColumns[6] = {
    {kBaselineEnabled, kColEnabled, true},
    {kBaselineMaxSize, kColMaximumSize, true},
    {kBaselineKeepDays, kColMaximumSize, true},
    {kBaselineRetention, kColAutoBackup, false},
    {kBaselineRetention, kColRetention, true},
    {kBaselineAccess, kColAccess, true},
};

const wchar_t* YesNo(int32_t value)
{
    // Any nonzero value reads as yes.
    return Text(value ? IDS_YES : IDS_NO);
}

void FormatSizeKb(int64_t kilobytes, wchar_t* out)
{
    wchar_t number[kGroupedNumberChars];
    FormatGroupedNumber(kilobytes, number, kGroupedNumberChars);
    // The size resource is a format with one string argument, the grouped number. out must hold
    // kSizeCellChars characters.
    _snwprintf(out, kSizeCellChars - 1, Text(IDS_SIZE_KB), number);
    out[kSizeCellChars - 1] = L'\0';
}

void FormatCannotHoldDays(int days, wchar_t* out, int size)
{
    wchar_t number[16];
    // Sixteen characters hold any int with its sign.
    _snwprintf(number, 16, L"%d", days);
    number[15] = L'\0';
    // size must be at least 1, because the last slot is always written.
    _snwprintf(out, static_cast<size_t>(size - 1), Text(IDS_CANNOT_HOLD_DAYS), number);
    out[size - 1] = L'\0';
}

bool ChannelCellValue(const ChannelRecord& c, int column, int64_t* value)
{
    // A value together with whether its cell shows one.
    struct Known {
        bool present;
        int64_t value;
    };
    // Each column's value and whether its cell shows one, as ChannelCellText decides.
    const bool config = c.configRead != 0;
    const bool file = c.fileFound != 0;
    const bool history = c.historyPresent != 0;
    Known known = {false, 0};
    switch (column) {
    // Booleans become 0 or 1, so yes sorts after no.
    case kColEnabled: known = {config, c.enabled != 0}; break;
    case kColClassic: known = {config, c.classic != 0}; break;
    case kColMaximumSize: known = {config, Signed(c.maxSize)}; break;
    case kColReachedMaximumSize: known = {config, c.reachedMaxSize != 0}; break;
    case kColAutoBackup: known = {config, c.autoBackup != 0}; break;
    case kColRetention: known = {config, c.retention != 0}; break;
    case kColLevel: known = {config && c.levelPresent, c.level}; break;
    case kColEventsCount: known = {c.eventsCountPresent != 0, Signed(c.eventsCount)}; break;
    case kColOldestRecord: known = {c.oldestRecordPresent != 0, Signed(c.oldestRecord)}; break;
    case kColFileModified: known = {file, Signed(FileTimeValue(c.fileEntry.ftLastWriteTime))}; break;
    case kColFileCreated: known = {file, Signed(FileTimeValue(c.fileEntry.ftCreationTime))}; break;
    case kColFileSize: known = {file, Signed(LogFileSize(c))}; break;
    case kColOldestEvent: known = {history, Signed(c.oldestEvent)}; break;
    case kColNewestEvent: known = {history, Signed(c.newestEvent)}; break;
    // The span is converted to whole seconds for sorting.
    case kColHistory: known = {history, Signed(HistorySpan(c) / kFileTimeUnitsPerSecond)}; break;
    case kColFill: known = {ChannelFill(c) >= 0, ChannelFill(c)}; break;
    default: break;
    }
    *value = known.value;
    return known.present;
}

bool PlanCellValue(const ChannelRecord& c, int column, int days, int64_t* value)
{
    double perDay = 0;
    if (column == kColGrowthPerDay) {
        if (!GrowthPerDay(c, &perDay))
            return false;
        *value = static_cast<int64_t>(perDay + 0.5);
        return true;
    }
    // A log that cannot hold the days still has a size it would need.
    const SizePlan plan = PlanSize(c, days);
    // INT64_MAX >> 10 is 9007199254740991 kilobytes. Anything larger would overflow when shifted
    // into bytes, so it has no value.
    if (!plan.known || plan.neededKb > (static_cast<uint64_t>(INT64_MAX) >> 10))
        return false;
    *value = Signed(plan.neededKb << 10);
    return true;
}

const wchar_t* ChannelCellText(const ReportItem* item, int column, wchar_t* buffer, const ReportModel& model)
{
    const ChannelRecord& c = *AsChannel(item);
    const ChannelReport& report = static_cast<const ChannelReport&>(model);
    // Helpers that write nothing then give an empty cell.
    buffer[0] = L'\0';
    switch (column) {
    case kColChannelName:
        return c.name;
    case kColComputer:
        return c.computer;
    case kColPublisher:
        return c.publisher;
    case kColFilename:
        return FileNamePart(c.logFilePath);
    case kColFullPath:
        return c.logFilePath;
    case kColChannelType:
        // Types 0 to 3 map onto consecutive string resources from IDS_CHANNEL_TYPE_FIRST; any
        // other type shows empty.
        return c.channelType <= 3 ? Text(IDS_CHANNEL_TYPE_FIRST + static_cast<int>(c.channelType)) : L"";
    case kColChannelIsolation:
        // Isolation 0 to 2 maps the same way from IDS_ISOLATION_FIRST.
        return c.isolation <= 2 ? Text(IDS_ISOLATION_FIRST + static_cast<int>(c.isolation)) : L"";
    case kColEnabled:
    case kColClassic:
    case kColMaximumSize:
    case kColReachedMaximumSize:
    case kColAutoBackup:
    case kColRetention:
    case kColAccess:
    case kColLevel:
    case kColKeywords:
        return ConfigCellText(c, column, buffer);
    case kColBaseline:
        return BaselineCellText(c, report, buffer);
    case kColGrowthPerDay:
    case kColSizeNeeded:
        return PlanCellText(c, column, report.PlanDays(), buffer);
    default:
        // Every other column goes here, including numbers no case names, which LogCellText leaves
        // empty.
        return LogCellText(c, column, report.UtcTimes(), buffer);
    }
}

// Only the number, title resource, mask, alignment, width and kind vary from column to column; the
// macro fills the remaining fields the same way for all.
#define CHANNEL_COLUMN(number, title, mask, align, width, kind) \
    {number, mask, align, width, title, nullptr, L"", 1, 20, nullptr, kind}

// BaselineCellText reads titles from this table at index each.column, so the entries for the
// baseline columns must sit at those indexes.
const ColumnDef kChannelColumns[kChannelColumnCount] = {
    CHANNEL_COLUMN(kColChannelName, IDS_COL_CHANNEL_NAME, kMaskText, kLeft, 150, kColumnText),
    CHANNEL_COLUMN(kColPublisher, IDS_COL_PUBLISHER, kMaskText, kLeft, 150, kColumnText),
    CHANNEL_COLUMN(kColFilename, IDS_COL_FILENAME, kMaskText, kLeft, 150, kColumnText),
    CHANNEL_COLUMN(kColEnabled, IDS_COL_ENABLED, kMaskText, kLeft, 80, kColumnYesNo),
    CHANNEL_COLUMN(kColClassic, IDS_COL_CLASSIC, kMaskText, kLeft, 80, kColumnYesNo),
    CHANNEL_COLUMN(kColMaximumSize, IDS_COL_MAXIMUM_SIZE, kMaskAligned, kRight, 100, kColumnSizeKb),
    CHANNEL_COLUMN(kColReachedMaximumSize, IDS_COL_REACHED_MAXIMUM_SIZE, kMaskText, kLeft, 80, kColumnYesNo),
    CHANNEL_COLUMN(kColChannelType, IDS_COL_CHANNEL_TYPE, kMaskText, kLeft, 100, kColumnText),
    CHANNEL_COLUMN(kColChannelIsolation, IDS_COL_CHANNEL_ISOLATION, kMaskText, kLeft, 100, kColumnText),
    CHANNEL_COLUMN(kColAutoBackup, IDS_COL_AUTOBACKUP_MODE, kMaskText, kLeft, 100, kColumnYesNo),
    CHANNEL_COLUMN(kColRetention, IDS_COL_RETENTION_MODE, kMaskText, kLeft, 100, kColumnYesNo),
    CHANNEL_COLUMN(kColEventsCount, IDS_COL_EVENTS_COUNT, kMaskAligned, kRight, 100, kColumnCount),
    CHANNEL_COLUMN(kColOldestRecord, IDS_COL_OLDEST_RECORD_NUMBER, kMaskAligned, kRight, 100, kColumnCount),
    CHANNEL_COLUMN(kColFileModified, IDS_COL_FILE_MODIFIED_TIME, kMaskText, kLeft, 120, kColumnTime),
    CHANNEL_COLUMN(kColFileCreated, IDS_COL_FILE_CREATED_TIME, kMaskText, kLeft, 120, kColumnTime),
    CHANNEL_COLUMN(kColFileSize, IDS_COL_FILE_SIZE, kMaskAligned, kRight, 120, kColumnSizeBytes),
    CHANNEL_COLUMN(kColFullPath, IDS_COL_FULL_PATH, kMaskText, kLeft, 350, kColumnText),
    // Hidden until the user shows them, so exports and layouts saved before
    // these columns existed keep their columns.
    CHANNEL_COLUMN(kColAccess, IDS_COL_ACCESS, kMaskText, kLeft, 0, kColumnText),
    CHANNEL_COLUMN(kColLevel, IDS_COL_LEVEL, kMaskAligned, kRight, 0, kColumnCount),
    CHANNEL_COLUMN(kColKeywords, IDS_COL_KEYWORDS, kMaskText, kLeft, 0, kColumnText),
    CHANNEL_COLUMN(kColOldestEvent, IDS_COL_OLDEST_EVENT, kMaskText, kLeft, 0, kColumnTime),
    CHANNEL_COLUMN(kColNewestEvent, IDS_COL_NEWEST_EVENT, kMaskText, kLeft, 0, kColumnTime),
    CHANNEL_COLUMN(kColHistory, IDS_COL_HISTORY, kMaskAligned, kRight, 0, kColumnSpanSeconds),
    CHANNEL_COLUMN(kColFill, IDS_COL_FILL, kMaskAligned, kRight, 0, kColumnPercent),
    // Shown when a baseline is loaded.
    CHANNEL_COLUMN(kColBaseline, IDS_COL_BASELINE, kMaskText, kLeft, 0, kColumnText),
    CHANNEL_COLUMN(kColGrowthPerDay, IDS_COL_GROWTH_PER_DAY, kMaskAligned, kRight, 0, kColumnSizeKb),
    CHANNEL_COLUMN(kColSizeNeeded, IDS_COL_SIZE_NEEDED, kMaskAligned, kRight, 0, kColumnSizeKb),
};

#undef CHANNEL_COLUMN

