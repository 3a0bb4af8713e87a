// How far back a log reaches and whether it is about to lose events: the
// span between its oldest and newest event, how full its file is, and the
// decision that a full log overwrites too soon or discards new events.
#pragma once

#include <stdint.h>

struct ChannelRecord;
class StringBuffer;

// 100-nanosecond units, as FILETIME counts them.
constexpr uint64_t kFileTimeUnitsPerSecond = 10000000ull;
constexpr uint64_t kFileTimeUnitsPerMinute = kFileTimeUnitsPerSecond * 60;
constexpr uint64_t kFileTimeUnitsPerDay = kFileTimeUnitsPerMinute * 60 * 24;

// A log this full or fuller is at its maximum size for the warning.
constexpr int kRiskFillPercent = 95;

// The file's size as a whole percentage of the maximum, rounded down and
// capped at 100; -1 when there is no maximum to compare with.
int FillPercent(uint64_t fileSize, uint64_t maxSize);

// "D d HH:MM" of a span, whole minutes rounded down; dayUnit is the
// translated "d".
void FormatHistorySpan(uint64_t span, const wchar_t* dayUnit, wchar_t* out, int size);

enum class LogRisk {
    None,
    Overwrites,  // circular and full, and holds less than the warning span
    Discards,    // keeps old events and is full: new ones are thrown away
};

// What a channel's configuration and statistics say. retention and
// autoBackup as the service keeps them (overwrite: neither; archive: both;
// keep: retention only). historyKnown: span holds newest minus oldest.
// warnDays 0 turns the overwrite case off.
struct RiskFacts {
    bool enabled;
    bool retention;
    bool autoBackup;
    int fillPercent;  // FillPercent, -1 unknown
    bool historyKnown;
    uint64_t span;
    int warnDays;
    bool historyUnreadable;  // its events cannot be queried, so the span is unknown
};

LogRisk AssessRisk(const RiskFacts& facts);

// The retention mode retention and autoBackup make: 0 overwrite, 1 archive,
// 2 keep, -1 for auto-backup without retention, which is none of them.
constexpr int kRetentionOverwrite = 0;
constexpr int kRetentionArchive = 1;
constexpr int kRetentionKeep = 2;
int RetentionModeOf(bool retention, bool autoBackup);

// Whether deciding the risk needs the log's event times: an enabled,
// circular log at least kRiskFillPercent full, while the warning is on.
bool RiskNeedsHistory(const RiskFacts& facts);

// The same questions asked of a channel record.
uint64_t HistorySpan(const ChannelRecord& c);  // 0 unless historyPresent
int ChannelFill(const ChannelRecord& c);       // -1 when size or maximum is unknown
LogRisk ChannelRisk(const ChannelRecord& c, int warnDays);

// When a scan reads the time of a log's oldest and newest event. Each read
// is two queries, four round trips on a remote computer, so they are made
// only where they are wanted: for every channel while a history column is
// shown or exported (always), else only where the warning needs them.
struct HistoryReading {
    bool always = false;
    int warnDays = 0;  // the warning span; 0: the overwrite warning is off
};

// Whether to read c's event times. c holds its configuration, statistics
// and file; a log with no events or none that could be opened is never read,
// nor an enabled analytic or debug log, which Windows refuses to query. A
// disabled one has no count on Windows and is read like any other.
bool ShouldReadHistory(const HistoryReading& reading, const ChannelRecord& c);

// The fixed word of a risk on the command line: "overwrites" or "discards".
const wchar_t* RiskWord(LogRisk risk);

// "COMPUTER<TAB>CHANNEL<TAB>WORD<TAB>HISTORY<TAB>FILL" for a channel at risk.
// History and fill as in their cells, with the unit "d" whatever the
// language, so that scripts read one form; either is empty when unknown.
void FormatRiskLine(const wchar_t* computer, const ChannelRecord& c, LogRisk risk, StringBuffer* out);
