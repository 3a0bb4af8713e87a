// How far back a log reaches and when it is at risk, from a held state: one
// table of channels with known sizes, modes and spans.
#include <gtest/gtest.h>

#include <string>

#include "channels/channel_history.h"

namespace {

// The span constants are in the header's file-time units; kMB is in bytes.
constexpr uint64_t kMinute = kFileTimeUnitsPerMinute;
constexpr uint64_t kDay = kFileTimeUnitsPerDay;
constexpr uint64_t kMB = 1024 * 1024;

TEST(ChannelHistory, FillIsRoundedDownAndCapped)
{
    // Fill is size * 100 / max, rounded down. 95 MB less one byte of 100 MB is just under 95, so
    // 94. Sizes above the maximum give 100, and a maximum of 0 gives -1 instead of a division.
    const struct {
        uint64_t size;
        uint64_t max;
        int fill;
    } cases[] = {
        {0, 20 * kMB, 0},
        {94 * kMB, 100 * kMB, 94},
        {95 * kMB - 1, 100 * kMB, 94},
        {95 * kMB, 100 * kMB, 95},
        {100 * kMB - 1, 100 * kMB, 99},
        {100 * kMB, 100 * kMB, 100},
        {101 * kMB, 100 * kMB, 100},  // the file outgrew a maximum lowered later
        {1, 0, -1},                   // no maximum read
        {UINT64_MAX - 1, UINT64_MAX, 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillPercent(c.size, c.max), c.fill) << c.size << " of " << c.max;
}

TEST(ChannelHistory, SpanAsDaysHoursAndMinutes)
{
    // The text is days, a space, the unit passed in, then hh:mm. Seconds and finer units are
    // dropped, and days are never turned into larger units.
    const struct {
        uint64_t span;
        const wchar_t* text;
    } cases[] = {
        {0, L"0 d 00:00"},
        {12 * kMinute, L"0 d 00:12"},
        {12 * kMinute + kMinute - 1, L"0 d 00:12"},  // whole minutes, rounded down
        {3 * kDay + 4 * 60 * kMinute + 5 * kMinute, L"3 d 04:05"},
        {kDay - 1, L"0 d 23:59"},
        {400 * kDay, L"400 d 00:00"},
    };
    for (const auto& c : cases) {
        wchar_t text[32];
        // 32 is the buffer's size in characters, passed along with it.
        FormatHistorySpan(c.span, L"d", text, 32);
        EXPECT_STREQ(text, c.text);
    }
    wchar_t german[32];
    // The unit is any text. 61 minutes carry into the hour, giving 01:01.
    FormatHistorySpan(2 * kDay + 61 * kMinute, L"T", german, 32);
    EXPECT_STREQ(german, L"2 T 01:01");
}

TEST(ChannelHistory, RiskTable)
{
    // retention, autoBackup as the service keeps the three modes.
    const bool O[2] = {false, false};  // overwrite as needed
    const bool A[2] = {true, true};    // archive when full
    const bool K[2] = {true, false};   // do not overwrite
    // Overwrite mode warns from 95 % fill when the events reach back less than warnDays days.
    // Seven days less a minute warns; exactly seven does not. Unknown times count as safe unless
    // the events could not be queried.
    const struct {
        const char* what;
        bool enabled;
        const bool* mode;
        int fill;
        bool historyKnown;
        uint64_t span;
        int warnDays;
        bool unreadable;  // the events cannot be queried
        LogRisk risk;
        // warnDays 0 silences overwrite warnings but not Discards. A log that keeps its events
        // reports Discards from 95 %, whatever the history. Archiving logs, disabled logs and logs
        // with no maximum (-1) never warn.
        bool needsHistory;
    } cases[] = {
        {"circular, 94 %, short", true, O, 94, true, kDay, 7, false, LogRisk::None, false},
        {"circular, 95 %, short", true, O, 95, true, kDay, 7, false, LogRisk::Overwrites, true},
        {"circular, 100 %, short", true, O, 100, true, kDay, 7, false, LogRisk::Overwrites, true},
        {"circular, full, exactly the span", true, O, 100, true, 7 * kDay, 7, false, LogRisk::None, true},
        {"circular, full, a minute short", true, O, 100, true, 7 * kDay - kMinute, 7, false, LogRisk::Overwrites, true},
        {"circular, full, long enough", true, O, 100, true, 30 * kDay, 7, false, LogRisk::None, true},
        {"circular, full, times unknown", true, O, 100, false, 0, 7, false, LogRisk::None, true},
        {"circular, full, events cannot be queried", true, O, 100, false, 0, 7, true, LogRisk::Overwrites, true},
        {"circular, 94 %, events cannot be queried", true, O, 94, false, 0, 7, true, LogRisk::None, false},
        {"circular, full, cannot be queried, warning off", true, O, 100, false, 0, 0, true, LogRisk::None, false},
        {"circular, full, times read though once unreadable", true, O, 100, true, 30 * kDay, 7, true, LogRisk::None, true},
        {"disabled, full, cannot be queried", false, O, 100, false, 0, 7, true, LogRisk::None, false},
        {"circular, full, warning off", true, O, 100, true, kDay, 0, false, LogRisk::None, false},
        {"keeps, full", true, K, 100, false, 0, 7, false, LogRisk::Discards, false},
        {"keeps, 95 %", true, K, 95, true, 90 * kDay, 0, false, LogRisk::Discards, false},
        {"keeps, 94 %", true, K, 94, false, 0, 7, false, LogRisk::None, false},
        {"archives, full", true, A, 100, true, kDay, 7, false, LogRisk::None, false},
        {"disabled, full, keeps", false, K, 100, false, 0, 7, false, LogRisk::None, false},
        {"disabled, full, circular", false, O, 100, true, kDay, 7, false, LogRisk::None, false},
        {"no maximum", true, K, -1, false, 0, 7, false, LogRisk::None, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fields go in by position: enabled, retention, autoBackup, fill, historyKnown, span,
        // warnDays, unreadable.
        const RiskFacts facts = {c.enabled, c.mode[0], c.mode[1], c.fill, c.historyKnown, c.span, c.warnDays,
                                 c.unreadable};
        // The enum is cast to int so a failure prints numbers.
        EXPECT_EQ(static_cast<int>(AssessRisk(facts)), static_cast<int>(c.risk));
        // History is needed only for enabled overwrite-mode logs at 95 % or more with warnDays
        // above 0. This holds even where the span turns out long enough or the times stay unknown.
        EXPECT_EQ(RiskNeedsHistory(facts), c.needsHistory);
    }
}

}  // namespace
