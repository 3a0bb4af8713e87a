/*
 * Judges whether a log is about to lose events. FillPercent and HistorySpan give how full its file
 * is and how far back it reaches. FactsOf turns a ChannelRecord into RiskFacts, which AssessRisk
 * reduces to none, overwrites or discards, and RiskNeedsHistory tells whether the event times
 * matter. ShouldReadHistory uses the same facts to decide whether a scan queries those times, and
 * FormatHistorySpan and FormatRiskLine word the results.
 */
#include "channels/channel_history.h"

#include <stdio.h>

#include "channels/channel_record.h"
#include "util/containers.h"

int FillPercent(uint64_t fileSize, uint64_t maxSize)
{
    if (maxSize == 0)
        return -1;
    if (fileSize >= maxSize)
        return 100;
    // fileSize < maxSize here, so the quotient is below 100 and no product overflows.
    if (fileSize > UINT64_MAX / 100) {
        // Reached only when fileSize * 100 would overflow. Dividing maxSize first gives an
        // approximate quotient that can reach 100, so it is capped at 99 because the file is below
        // its maximum.
        const uint64_t percent = fileSize / (maxSize / 100);
        return static_cast<int>(percent < 99 ? percent : 99);
    }
    // For example, 950 of 1000 gives 95, and 999 of 1000 gives 99.
    return static_cast<int>(fileSize * 100 / maxSize);
}

void FormatHistorySpan(uint64_t span, const wchar_t* dayUnit, wchar_t* out, int size)
{
    // Minutes are truncated: a 90-second span counts as 1 minute, and 1500 minutes prints "1 d
    // 01:00".
    const uint64_t minutes = span / kFileTimeUnitsPerMinute;
    const uint64_t days = minutes / (60 * 24);
    const unsigned hours = static_cast<unsigned>(minutes / 60 % 24);
    const unsigned rest = static_cast<unsigned>(minutes % 60);
    _snwprintf(out, static_cast<size_t>(size), L"%llu %s %02u:%02u", static_cast<unsigned long long>(days), dayUnit,
               hours, rest);
    out[size - 1] = L'\0';
}

namespace {

bool Circular(const RiskFacts& facts)
{
    return RetentionModeOf(facts.retention, facts.autoBackup) == kRetentionOverwrite;
}

bool Full(const RiskFacts& facts)
{
    return facts.enabled && facts.fillPercent >= kRiskFillPercent;
}

}  // namespace

int RetentionModeOf(bool retention, bool autoBackup)
{
    // Auto-backup without retention gives -1, which matches none of the three modes.
    if (!retention)
        return autoBackup ? -1 : kRetentionOverwrite;
    return autoBackup ? kRetentionArchive : kRetentionKeep;
}

LogRisk AssessRisk(const RiskFacts& facts)
{
    if (!Full(facts))
        return LogRisk::None;
    const int mode = RetentionModeOf(facts.retention, facts.autoBackup);
    if (mode == kRetentionKeep)
        return LogRisk::Discards;
    // Archiving when full loses nothing.
    if (mode != kRetentionOverwrite)
        return LogRisk::None;
    // The comparison is strict: with warnDays 7, a 3-day span overwrites, while a span of exactly
    // 7 days is no risk.
    if (facts.warnDays > 0 && facts.historyKnown &&
        facts.span < static_cast<uint64_t>(facts.warnDays) * kFileTimeUnitsPerDay)
        return LogRisk::Overwrites;
    // A full log that overwrites is what the warning is for: a history that
    // cannot be read must not hide it.
    if (facts.warnDays > 0 && !facts.historyKnown && facts.historyUnreadable)
        return LogRisk::Overwrites;
    return LogRisk::None;
}

bool RiskNeedsHistory(const RiskFacts& facts)
{
    // This matches AssessRisk's overwrite branch; a keep log is decided without its event times.
    return facts.warnDays > 0 && Full(facts) && Circular(facts);
}

uint64_t HistorySpan(const ChannelRecord& c)
{
    // The span is 0 when the times are missing or the newest is not after the oldest.
    return c.historyPresent && c.newestEvent > c.oldestEvent ? c.newestEvent - c.oldestEvent : 0;
}

int ChannelFill(const ChannelRecord& c)
{
    // -1 is below kRiskFillPercent, so an unknown fill never counts as full.
    if (!c.configRead || !c.fileFound)
        return -1;
    return FillPercent(LogFileSize(c), c.maxSize);
}

namespace {

RiskFacts FactsOf(const ChannelRecord& c, int warnDays)
{
    RiskFacts facts;
    facts.enabled = c.configRead && c.enabled;
    facts.retention = c.retention != 0;
    facts.autoBackup = c.autoBackup != 0;
    facts.fillPercent = ChannelFill(c);
    facts.historyKnown = c.historyPresent != 0;
    // Without a count the log could not be opened, and its events cannot be
    // queried either; analytic and debug logs never have one.
    facts.historyUnreadable = c.historyUnreadable || (!c.eventsCountPresent && !IsDirectChannel(c));
    facts.span = HistorySpan(c);
    facts.warnDays = warnDays;
    return facts;
}

}  // namespace

LogRisk ChannelRisk(const ChannelRecord& c, int warnDays)
{
    // An analytic or debug log whose figures cannot be read is no warning.
    if (IsDirectChannel(c) && !c.eventsCountPresent)
        return LogRisk::None;
    return AssessRisk(FactsOf(c, warnDays));
}

bool ShouldReadHistory(const HistoryReading& reading, const ChannelRecord& c)
{
    const bool direct = IsDirectChannel(c);
    // An enabled direct channel is never read.
    if (direct && c.enabled)
        return false;
    // With a count, zero events leaves nothing to read. Without a count, only a direct (here
    // disabled) channel is read; any other channel could not be opened.
    if (c.eventsCountPresent ? c.eventsCount == 0 : !direct)
        return false;
    return reading.always || RiskNeedsHistory(FactsOf(c, reading.warnDays));
}

const wchar_t* RiskWord(LogRisk risk)
{
    switch (risk) {
    case LogRisk::Overwrites:
        return L"overwrites";
    case LogRisk::Discards:
        return L"discards";
    default:
        return L"";
    }
}

void FormatRiskLine(const wchar_t* computer, const ChannelRecord& c, LogRisk risk, StringBuffer* out)
{
    wchar_t history[64] = L"";
    if (c.historyPresent)
        FormatHistorySpan(HistorySpan(c), L"d", history, 64);
    wchar_t fill[16] = L"";
    const int percent = ChannelFill(c);
    // Writing at most 15 characters leaves room for the terminator; "%%" prints the percent sign.
    if (percent >= 0)
        _snwprintf(fill, 15, L"%d %%", percent);
    out->Assign(computer);
    out->AppendChar(L'\t');
    out->Append(c.name);
    out->AppendChar(L'\t');
    out->Append(RiskWord(risk));
    out->AppendChar(L'\t');
    out->Append(history);
    out->AppendChar(L'\t');
    out->Append(fill);
}
