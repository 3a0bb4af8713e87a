// How far back a log reaches and whether it is about to lose events: the
// span between its oldest and newest event, how full its file is, and the
// decision that a full log overwrites too soon or discards new events.
#pragma once

#include <stdint.h>

// 100-nanosecond units, as FILETIME counts them.
constexpr uint64_t kFileTimeUnitsPerMinute = 600000000ull;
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
};

LogRisk AssessRisk(const RiskFacts& facts);

// Whether deciding the risk needs the log's event times: an enabled,
// circular log at least kRiskFillPercent full, while the warning is on.
bool RiskNeedsHistory(const RiskFacts& facts);
