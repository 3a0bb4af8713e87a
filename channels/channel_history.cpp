#include "channels/channel_history.h"

#include <stdio.h>

int FillPercent(uint64_t fileSize, uint64_t maxSize)
{
    if (maxSize == 0)
        return -1;
    if (fileSize >= maxSize)
        return 100;
    // fileSize < maxSize here, so the quotient is below 100 and no product overflows.
    if (fileSize > UINT64_MAX / 100) {
        const uint64_t percent = fileSize / (maxSize / 100);
        return static_cast<int>(percent < 99 ? percent : 99);
    }
    return static_cast<int>(fileSize * 100 / maxSize);
}

void FormatHistorySpan(uint64_t span, const wchar_t* dayUnit, wchar_t* out, int size)
{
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
    return !facts.retention && !facts.autoBackup;
}

bool Full(const RiskFacts& facts)
{
    return facts.enabled && facts.fillPercent >= kRiskFillPercent;
}

}  // namespace

LogRisk AssessRisk(const RiskFacts& facts)
{
    if (!Full(facts))
        return LogRisk::None;
    // Archiving when full loses nothing.
    if (facts.autoBackup)
        return LogRisk::None;
    if (facts.retention)
        return LogRisk::Discards;
    if (facts.warnDays > 0 && facts.historyKnown &&
        facts.span < static_cast<uint64_t>(facts.warnDays) * kFileTimeUnitsPerDay)
        return LogRisk::Overwrites;
    return LogRisk::None;
}

bool RiskNeedsHistory(const RiskFacts& facts)
{
    return facts.warnDays > 0 && Full(facts) && Circular(facts);
}
