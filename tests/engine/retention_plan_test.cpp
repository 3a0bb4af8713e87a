// How large a log must be to keep N days: the rate, the size needed with
// its 64 KB steps, its 1,024 KB floor and its ceiling, how the two columns
// sort, and the warning colour of a size needed above the maximum.
#include <gtest/gtest.h>

#include <string>

#include "channels/baseline.h"
#include "channels/channel_report.h"
#include "channels/retention_plan.h"
#include "settings/app_settings.h"
#include "tests/support/list_window.h"

namespace {

// FILETIME counts 100-nanosecond units: 60 s × 10,000,000 = 600,000,000 per minute.
constexpr uint64_t kUnitsPerMinute = 600000000ull;
constexpr uint64_t KB = 1024;

// Inputs of a log as the planning code reads them. The maximum is in KB, the file size in bytes
// and the span in minutes between the oldest and newest event.
struct LogState {
    uint64_t maxSizeKb;
    uint64_t fileBytes;   // 0: no file found
    uint64_t spanMinutes;
    int events;           // -1: the count is unknown (analytic and debug logs)
    bool timesRead = true;
};

// The maximum is stored in bytes, and the file size is split into the high and low halves of the
// find data. A count of -1 clears eventsCountPresent and leaves the count 0. With times read, the
// newest event lies spanMinutes after a fixed oldest time.
ChannelRecord MakeLog(const LogState& state)
{
    ChannelRecord c = MakeChannel(L"Log");
    c.maxSize = state.maxSizeKb * KB;
    if (state.fileBytes) {
        c.fileFound = 1;
        c.fileEntry.nFileSizeHigh = static_cast<DWORD>(state.fileBytes >> 32);
        c.fileEntry.nFileSizeLow = static_cast<DWORD>(state.fileBytes);
    }
    c.eventsCountPresent = state.events >= 0;
    c.eventsCount = state.events >= 0 ? static_cast<uint64_t>(state.events) : 0;
    if (state.timesRead) {
        c.oldestEvent = 133000000000000000ull;
        c.newestEvent = c.oldestEvent + state.spanMinutes * kUnitsPerMinute;
        c.historyPresent = 1;
    }
    return c;
}

// The expected sizes are each plan's growth times 1.25, rounded up to a 64 KB step with a floor of
// 1,024 KB. For example, 1,024 KB a day × 7 days = 7,168 KB × 1.25 = 8,960 KB. An hour gives 68 KB
// × 24 = 1,632 KB a day, and 7 days give 14,280 KB, rounded up to 14,336.
TEST(RetentionPlan, GrowthAndSizeNeededTable)
{
    const uint64_t day = 24 * 60;
    struct {
        const char* what;
        LogState log;
        int days;
        double growthKb;     // -1: unknown
        uint64_t neededKb;   // 0 with unknown growth
        bool cannotHold;
        bool shortOfPlan;
    } const cases[] = {
        {"1 MB a day for 7 days", {8960, 1024 * KB, day, 100}, 7, 1024, 8960, false, false},
        {"9 days need more than its maximum", {8960, 1024 * KB, day, 100}, 9, 1024, 11520, false, true},
        {"an hour is enough", {1024, 68 * KB, 60, 10}, 7, 1632, 14336, false, true},
        {"less than an hour says nothing", {1024, 68 * KB, 59, 10}, 7, -1, 0, false, false},
        {"one event says nothing", {1024, 68 * KB, 2 * day, 1}, 7, -1, 0, false, false},
        {"two events do", {1024, 68 * KB, 2 * day, 2}, 7, 34, 1024, false, false},
        {"an unknown count with times", {1024, 1024 * KB, 2 * 60, -1}, 1, 12288, 15360, false, true},
        {"no times", {1024, 1024 * KB, 0, 100, false}, 7, -1, 0, false, false},
        {"no file", {1024, 0, day, 100}, 7, -1, 0, false, false},
        {"tiny rate: the 1,024 KB floor", {1024, 68 * KB, 30 * day, 50}, 7, 68.0 / 30, 1024, false, false},
        {"rounded up to 64 KB", {20480, 1000 * KB, day, 100}, 1, 1000, 1280, false, false},
        {"exactly a step stays", {20480, 1024 * KB, day, 100}, 1, 1024, 1280, false, false},
        {"a byte over a step goes up", {20480, 1024 * KB + 1, day, 100}, 1, 1024 + 1.0 / 1024, 1344, false, false},
        {"90 days of a busy Security log", {20480, 20480 * KB, 10 * day, 9000}, 90, 2048, 230400, false, true},
        {"exactly the ceiling", {4194240, 3355392 * KB, day, 9000}, 1, 3355392, 4194240, false, false},
        {"above the ceiling", {4194240, 3355456 * KB, day, 9000}, 1, 3355456, 4194368, true, true},
        {"no days: no plan", {1024, 1024 * KB, day, 100}, 0, 1024, 0, false, false},
    };
    // Growth stays unknown with a span under an hour, fewer than two events, no times or no file.
    // An unknown count with times is still enough. Zero days give no plan even when the growth is
    // known.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChannelRecord log = MakeLog(c.log);
        double perDay = 0;
        const bool known = GrowthPerDay(log, &perDay);
        EXPECT_EQ(known, c.growthKb >= 0);
        if (known) {
            EXPECT_NEAR(perDay / 1024, c.growthKb, 1e-6);
        }
        const SizePlan plan = PlanSize(log, c.days);
        // Above the ceiling: 3,355,456 × 1.25 = 4,194,320, rounded up to 4,194,368. That is over
        // 4,194,240, so it is flagged cannotHold, and the rounded size is still reported.
        EXPECT_EQ(plan.known, c.neededKb != 0);
        EXPECT_EQ(plan.neededKb, c.neededKb);
        EXPECT_EQ(plan.cannotHold, c.cannotHold);
        // Short of plan means the size needed is above the maximum. 11,520 > 8,960 is short, and a
        // need equal to the maximum is not.
        EXPECT_EQ(ShortOfPlan(log, plan), c.shortOfPlan);
    }
}

// warnDays is the span planned for when no run span is set.
TEST(RetentionPlan, CellsFollowTheKeepSpan)
{
    AppSettings settings;
    settings.warnDays = 7;
    ChannelReport report(&settings);
    wchar_t buffer[kReportTextChars];
    const ChannelRecord log = MakeLog({8192, 1024 * KB, 24 * 60, 100});
    // The locale check guards the English wording and thousands separators of the expected texts.
    if (PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) != LANG_ENGLISH)
        GTEST_SKIP() << "needs an English user locale";
    EXPECT_STREQ(report.CellText(&log, kColGrowthPerDay, buffer), L"1,024 KB");
    EXPECT_STREQ(report.CellText(&log, kColSizeNeeded, buffer), L"8,960 KB");
    // The span of the run (/plan) wins over the saved one.
    report.SetPlanDays(30);
    // 1,024 KB a day × 30 days × 1.25 = 38,400 KB.
    EXPECT_STREQ(report.CellText(&log, kColSizeNeeded, buffer), L"38,400 KB");
    report.SetPlanDays(10000);
    EXPECT_STREQ(report.CellText(&log, kColSizeNeeded, buffer), L"cannot hold 10000 days");
    // The warning off: nothing to plan for.
    report.SetPlanDays(0);
    // With no run span and the warning off there is no size to plan for, but the growth cell still
    // shows.
    settings.warnDays = 0;
    EXPECT_STREQ(report.CellText(&log, kColSizeNeeded, buffer), L"");
    EXPECT_STREQ(report.CellText(&log, kColGrowthPerDay, buffer), L"1,024 KB");
    // Growth is rounded to the nearest KB.
    const ChannelRecord slow = MakeLog({1024, 68 * KB, 30 * 24 * 60, 50});
    // 68 KB over 30 days is about 2.27 KB a day, which rounds to 2. The 30-minute span below is
    // under an hour, so its growth stays blank.
    EXPECT_STREQ(report.CellText(&slow, kColGrowthPerDay, buffer), L"2 KB");
    const ChannelRecord unknown = MakeLog({1024, 68 * KB, 30, 50});
    EXPECT_STREQ(report.CellText(&unknown, kColGrowthPerDay, buffer), L"");
}

TEST(RetentionPlan, ColumnsSortAsNumbersWithCannotHoldAbove)
{
    // Expected ascending order: unknown growth first, then 68 KB over 30 days, then 900 KB a day.
    // Last comes 4,000,000 KB a day, whose plan cannot be held and so sorts above every number.
    const ChannelRecord unknown = MakeLog({1024, 68 * KB, 30, 50});
    const ChannelRecord slow = MakeLog({1024, 68 * KB, 30 * 24 * 60, 50});
    const ChannelRecord fast = MakeLog({1024, 900 * KB, 24 * 60, 50});
    const ChannelRecord huge = MakeLog({1024, 4000000 * KB, 24 * 60, 50});
    const ChannelRecord* ascending[] = {&unknown, &slow, &fast, &huge};
    for (int column : {static_cast<int>(kColGrowthPerDay), static_cast<int>(kColSizeNeeded)}) {
        for (int a = 0; a < 4; ++a) {
            for (int b = 0; b < 4; ++b) {
                // Compare must give exactly -1, 0 or 1 for every pair, in both columns.
                const int expected = a < b ? -1 : a > b ? 1 : 0;
                EXPECT_EQ(ascending[a]->Compare(column, ascending[b]), expected) << column << " " << a << " " << b;
            }
        }
    }
}

// 1 MB a day for 7 days needs 8,960 KB. A maximum of 8,896 is one 64 KB step short. 2,000,000 KB
// in 12 hours is 4,000,000 KB a day, more than even the ceiling holds.
TEST(RetentionPlan, SizeNeededAboveTheMaximumIsAWarning)
{
    AppSettings settings;
    settings.warnDays = 7;
    ChannelReport report(&settings);
    struct {
        LogState log;
        bool warned;
    } const cases[] = {
        {{8960, 1024 * KB, 24 * 60, 100}, false},  // exactly what it needs
        {{8896, 1024 * KB, 24 * 60, 100}, true},   // one step short
        {{4194240, 2000000 * KB, 12 * 60, 100}, true},  // cannot hold, even at the ceiling
        {{1024, 68 * KB, 30, 50}, false},          // rate unknown
    };
    for (const auto& c : cases) {
        const ChannelRecord log = MakeLog(c.log);
        RowColors colors = {};
        const bool coloured = report.CellColors(&log, 0, kColSizeNeeded, &colors);
        // Only the Size Needed cell of a short log takes the at-risk colours; the Maximum Size
        // cell never does.
        EXPECT_EQ(coloured && colors.back == kAtRiskBack && colors.text == kAtRiskText, c.warned) << c.log.maxSizeKb;
        // The other cells of a log that is not at risk keep their colours.
        RowColors other = {};
        EXPECT_FALSE(report.CellColors(&log, 0, kColMaximumSize, &other) && other.back == kAtRiskBack);
    }
}

}  // namespace

namespace {

// Both [Log] sections apply to the one channel that MakeLog names "Log", so its maximum must meet
// the MaxSize rule and the size needed for 30 days.
TEST(RetentionPlan, KeepDaysDifferencesShowUnderMaximumSize)
{
    Baseline baseline;
    BaselineError error;
    ASSERT_TRUE(baseline.Parse(L"[Log]\nKeepDays = 30\n[Log]\nMaxSize = >=20480\n", &error));
    AppSettings settings;
    ChannelReport report(&settings);
    ASSERT_TRUE(report.Init());
    report.SetBaseline(&baseline);
    wchar_t buffer[kReportTextChars];
    // 1 MB a day: 30 days need 38,400 KB.
    const ChannelRecord shortOfDays = MakeLog({20480, 1024 * KB, 24 * 60, 100});
    const ChannelRecord both = MakeLog({8192, 1024 * KB, 24 * 60, 100});
    const ChannelRecord met = MakeLog({38400, 1024 * KB, 24 * 60, 100});
    if (PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) != LANG_ENGLISH)
        GTEST_SKIP() << "needs an English user locale";
    // A log that fails both rules still shows a single Maximum Size difference.
    EXPECT_STREQ(report.CellText(&shortOfDays, kColBaseline, buffer), L"Maximum Size");
    EXPECT_STREQ(report.CellText(&both, kColBaseline, buffer), L"Maximum Size");
    EXPECT_STREQ(report.CellText(&met, kColBaseline, buffer), L"OK");
    // The expectation shown is the stricter rule not met, 38,400 KB for 30 days. A log that meets
    // both shows the MaxSize rule instead.
    EXPECT_STREQ(report.PropertyText(&shortOfDays, kColMaximumSize, buffer),
                 L"20,480 KB (expected: >= 38,400 KB)");
    EXPECT_STREQ(report.PropertyText(&met, kColMaximumSize, buffer), L"38,400 KB (expected: >= 20,480 KB)");
    RowColors colors = {};
    // The Maximum Size cell of a log short of its keep days takes the baseline's colour; the log
    // that meets both does not.
    EXPECT_TRUE(report.CellColors(&shortOfDays, 0, kColMaximumSize, &colors));
    EXPECT_EQ(colors.back, 0x00D8D8FFu) << "the baseline's colour";
    colors = {};
    EXPECT_FALSE(report.CellColors(&met, 0, kColMaximumSize, &colors) && colors.back == 0x00D8D8FFu);
}

}  // namespace
