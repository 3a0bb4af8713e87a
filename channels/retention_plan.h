// How large a log must be to keep a number of days of events at its own
// rate: its growth per day, from its file size and the span of its events,
// and the maximum size that holds the days with room for busy ones.
#pragma once

#include <stdint.h>

struct ChannelRecord;

// The largest maximum size worth planning, in KB: Microsoft's recommended
// ceiling for a log, and the most .NET's EventLog lets one set.
constexpr uint64_t kPlanCeilingKb = 4194240;
// The most days a plan or a baseline's KeepDays asks for.
constexpr int kMostKeepDays = 36500;

// Whole days in decimal digits, from least to kMostKeepDays: KeepDays and
// /plan take them from 1, /keepdays from 0 (the warning off).
bool ParseKeepDays(const wchar_t* text, int least, int* days);

// The log's growth in bytes per day: its file size over the span between
// its oldest and newest event. False when the rate is unknown: no file size,
// no event times, fewer than two events, or a span under an hour, which says
// nothing about a day.
bool GrowthPerDay(const ChannelRecord& c, double* bytesPerDay);

// What keeping days at the log's rate takes.
struct SizePlan {
    bool known = false;       // the rate is known (GrowthPerDay)
    bool cannotHold = false;  // neededKb is above kPlanCeilingKb
    uint64_t neededKb = 0;    // growth x days x 1.25, up to 64 KB, at least 1,024 KB
};
SizePlan PlanSize(const ChannelRecord& c, int days);

// Whether the log's maximum size falls short of the plan: it cannot hold the
// days, or its maximum is under the size needed. False when the rate is
// unknown.
bool ShortOfPlan(const ChannelRecord& c, const SizePlan& plan);
