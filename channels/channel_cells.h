// The texts of the channel list's cells, and what the list and its
// properties share of them.
#pragma once

#include <stdint.h>

#include "channels/channel_report.h"

// Characters of the "%s KB" cell.
constexpr int kSizeCellChars = 256;

// The cells that show each setting a baseline checks; listed: its title
// names the setting in the Baseline column.
struct BaselineColumn {
    unsigned setting;
    int column;
    bool listed;
};
extern const BaselineColumn kBaselineColumns[6];

inline int64_t Signed(uint64_t value)
{
    return static_cast<int64_t>(value);
}

inline uint64_t FileTimeValue(const FILETIME& time)
{
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// "Yes" or "No" in the user's language.
const wchar_t* YesNo(int32_t value);

// kilobytes as "N KB", grouped, into out of kSizeCellChars.
void FormatSizeKb(int64_t kilobytes, wchar_t* out);
// The plain values of Growth per Day (bytes a day) and Size Needed (bytes,
// also for a log that cannot hold the days); false while the rate is unknown.
bool PlanCellValue(const ChannelRecord& c, int column, int days, int64_t* value);
// "cannot hold N days" in the user's language, into out of size characters.
void FormatCannotHoldDays(int days, wchar_t* out, int size);

// The value of a column of a kind other than kColumnText (ColumnKind's
// unit: bytes, seconds, a FILETIME, 0 or 1); false where its cell is empty.
bool ChannelCellValue(const ChannelRecord& c, int column, int64_t* value);

// The text of column for item, formatted into buffer (kReportTextChars)
// where it is not a text the record or the translation holds.
const wchar_t* ChannelCellText(const ReportItem* item, int column, wchar_t* buffer, const ReportModel& model);
