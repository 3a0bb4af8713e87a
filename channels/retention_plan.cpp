#include "channels/retention_plan.h"

#include <math.h>

#include "channels/channel_actions.h"
#include "channels/channel_changes.h"
#include "channels/channel_history.h"
#include "channels/channel_record.h"

namespace {

constexpr uint64_t kFileTimeUnitsPerHour = kFileTimeUnitsPerMinute * 60;
// Busy days write more than the average one.
constexpr double kBusyDayAllowance = 1.25;

}  // namespace

bool ParseKeepDays(const wchar_t* text, int least, int* days)
{
    int32_t number = 0;
    if (!ParseKilobytes(text, &number) || number < least || number > kMostKeepDays)
        return false;
    *days = number;
    return true;
}

bool GrowthPerDay(const ChannelRecord& c, double* bytesPerDay)
{
    if (!c.fileFound || !c.historyPresent || c.newestEvent <= c.oldestEvent)
        return false;
    if (c.eventsCountPresent && c.eventsCount < 2)
        return false;
    const uint64_t span = HistorySpan(c);
    if (span < kFileTimeUnitsPerHour)
        return false;
    *bytesPerDay = static_cast<double>(LogFileSize(c)) * static_cast<double>(kFileTimeUnitsPerDay) /
                   static_cast<double>(span);
    return true;
}

SizePlan PlanSize(const ChannelRecord& c, int days)
{
    SizePlan plan;
    double perDay = 0;
    if (days <= 0 || !GrowthPerDay(c, &perDay))
        return plan;
    plan.known = true;
    const double kilobytes = perDay * days * kBusyDayAllowance / 1024.0;
    // A hair under a step stays in it: a size that is exactly a step by the
    // figures must not go one step up for the last bit of a double.
    const double steps = ceil(kilobytes / kMaxSizeStepKb * (1.0 - 1e-12));
    const double stepped = steps * kMaxSizeStepKb;
    if (stepped > static_cast<double>(kPlanCeilingKb)) {
        plan.cannotHold = true;
        plan.neededKb = stepped < 1.8e19 ? static_cast<uint64_t>(stepped) : UINT64_MAX;
        return plan;
    }
    plan.neededKb = static_cast<uint64_t>(stepped);
    if (plan.neededKb < kLeastMaxSizeKb)
        plan.neededKb = kLeastMaxSizeKb;
    return plan;
}

bool ShortOfPlan(const ChannelRecord& c, const SizePlan& plan)
{
    return plan.known && (plan.cannotHold || (c.maxSize >> 10) < plan.neededKb);
}
