// How far back each log reaches and which logs are at risk, read from the
// stand-in service: the event times a scan reads (and those it leaves
// alone), the four cells, the risk decision and the order of the columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/channel_history.h"
#include "channels/channel_report.h"
#include "channels/event_log_session.h"
#include "settings/app_settings.h"
#include "tests/support/state_file.h"
#include "tests/support/text.h"

namespace {

// Every log has a maximum of 1,000,000 bytes and its newest event at
// 2026-12-14 12:00 UTC; the span is what the oldest one makes of it.
struct HeldLog {
    const char* name;
    const char* enabled;
    const char* retention;
    const char* autoBackup;
    const char* fileSize;
    const char* records;
    const char* oldestTime;  // "" for a log without event times
    const char* extra;       // "queryError" or "type" (Analytic), else ""
    // Read with the columns hidden and a warning span of 7 days:
    bool timesRead;
    const wchar_t* history;
    const wchar_t* fill;
    LogRisk risk;
};

const char kNewest[] = "2026-12-14T12:00:00Z";

const HeldLog kLogs[] = {
    {"Fill94", "1", "0", "0", "949999", "10", "2026-12-13T12:00:00Z", "", false, L"", L"94 %", LogRisk::None},
    {"Fill95", "1", "0", "0", "950000", "10", "2026-12-12T12:00:00Z", "", true, L"2 d 00:00", L"95 %",
     LogRisk::Overwrites},
    {"Fill100Long", "1", "0", "0", "1000000", "10", "2026-11-14T12:00:00Z", "", true, L"30 d 00:00", L"100 %",
     LogRisk::None},
    {"ExactlySeven", "1", "0", "0", "1000000", "10", "2026-12-07T12:00:00Z", "", true, L"7 d 00:00", L"100 %",
     LogRisk::None},
    {"JustUnderSeven", "1", "0", "0", "1000000", "10", "2026-12-07T12:01:00Z", "", true, L"6 d 23:59", L"100 %",
     LogRisk::Overwrites},
    {"KeepFull", "1", "1", "0", "990000", "10", "2026-12-13T12:00:00Z", "", false, L"", L"99 %", LogRisk::Discards},
    {"ArchiveFull", "1", "1", "1", "1000000", "10", "2026-12-14T11:00:00Z", "", false, L"", L"100 %",
     LogRisk::None},
    {"DisabledFull", "0", "0", "0", "1000000", "10", "2026-12-14T11:00:00Z", "", false, L"", L"100 %",
     LogRisk::None},
    {"NoEvents", "1", "0", "0", "1000000", "0", "", "", false, L"", L"100 %", LogRisk::None},
    // Full and overwriting, but its events cannot be queried: an unknown
    // history does not hide it.
    {"Refused", "1", "0", "0", "1000000", "10", "2026-12-14T11:00:00Z", "queryError", false, L"", L"100 %",
     LogRisk::Overwrites},
    {"Unopened", "1", "0", "0", "1000000", "-", "2026-12-14T11:00:00Z", "", false, L"", L"100 %",
     LogRisk::Overwrites},
    // Analytic logs have no counts on Windows: never at risk, and queried
    // only while disabled.
    {"AnalyticOn", "1", "0", "0", "1000000", "10", "2026-12-14T11:00:00Z", "type", false, L"", L"100 %",
     LogRisk::None},
    {"AnalyticOff", "0", "0", "0", "1000000", "10", "2026-12-14T11:00:00Z", "type", false, L"", L"100 %",
     LogRisk::None},
};

// Whether the shown history columns read the log's times.
bool ReadWhenShown(const HeldLog& log)
{
    const std::string extra = log.extra, records = log.records;
    if (!log.oldestTime[0] || records == "0" || records == "-" || extra == "queryError")
        return false;
    return extra != "type" || std::string(log.enabled) == "0";
}

class HistoryScanTest : public ::testing::Test {
protected:
    HistoryScanTest() : folder_(L"history")
    {
        settings_.showTimeInGmt = 1;
        report_.Init();
    }

    void SetUp() override
    {
        std::vector<StateRow> rows;
        for (const HeldLog& log : kLogs) {
            StateRow row = {{"name", log.name},
                            {"enabled", log.enabled},
                            {"retention", log.retention},
                            {"autoBackup", log.autoBackup},
                            {"maxSize", "1000000"},
                            {"fileSize", log.fileSize},
                            {"records", log.records},
                            {"logFilePath", ToUtf8(folder_.File(FromUtf8(log.name) + L".evtx"))}};
            if (log.oldestTime[0]) {
                row["oldestTime"] = log.oldestTime;
                row["newestTime"] = kNewest;
            }
            if (std::string(log.extra) == "queryError")
                row["queryError"] = "1223";
            if (std::string(log.extra) == "type")
                row["type"] = "2";
            rows.push_back(row);
        }
        ASSERT_TRUE(UseStateRows(folder_, rows));
    }

    void Scan(bool always, int warnDays)
    {
        settings_.warnDays = warnDays;
        HistoryReading history;
        history.always = always;
        history.warnDays = warnDays;
        report_.ClearItems();
        report_.ScanChannels(session_, history);
        ASSERT_EQ(report_.ScanError(), 0u);
        ASSERT_EQ(report_.ItemCount(), static_cast<int>(sizeof(kLogs) / sizeof(kLogs[0])));
    }

    const ReportItem* Item(const char* name)
    {
        for (int i = 0; i < report_.ItemCount(); ++i)
            if (ToUtf8(report_.ChannelAt(i)->name) == name)
                return report_.ItemAt(i);
        ADD_FAILURE() << name << " not listed";
        return report_.ItemAt(0);
    }

    std::wstring Cell(const char* name, int column)
    {
        wchar_t buffer[kReportTextChars];
        return report_.CellText(Item(name), column, buffer);
    }

    std::vector<std::string> OrderBy(const wchar_t* column, bool descending)
    {
        ChannelReport sorted(&settings_);
        sorted.Init();
        for (int i = 0; i < report_.ItemCount(); ++i)
            sorted.AddItem(report_.ItemAt(i));
        sorted.AddCommandLineSortKey(column, descending);
        sorted.AddCommandLineSortKey(L"Channel Name", false);
        sorted.SortItemsForExport();
        std::vector<std::string> names;
        for (int i = 0; i < sorted.ItemCount(); ++i)
            names.push_back(ToUtf8(sorted.ChannelAt(i)->name));
        return names;
    }

    AppSettings settings_;
    TestFolder folder_;
    ChannelReport report_{&settings_};
    EventLogSession session_;
};

TEST_F(HistoryScanTest, TheWarningReadsOnlyTheFullCircularLogsAndDecides)
{
    Scan(false, 7);
    for (const HeldLog& log : kLogs) {
        const ChannelRecord& c = *AsChannel(Item(log.name));
        EXPECT_EQ(c.historyPresent != 0, log.timesRead) << log.name;
        EXPECT_EQ(Cell(log.name, kColHistory), log.history) << log.name;
        EXPECT_EQ(Cell(log.name, kColFill), log.fill) << log.name;
        EXPECT_EQ(report_.RiskOf(Item(log.name)), log.risk) << log.name;
        if (log.timesRead) {
            EXPECT_EQ(Cell(log.name, kColNewestEvent), L"12/14/2026 12:00:00 PM") << log.name;
        } else {
            EXPECT_EQ(Cell(log.name, kColOldestEvent), L"") << log.name;
            EXPECT_EQ(Cell(log.name, kColNewestEvent), L"") << log.name;
        }
    }
    EXPECT_EQ(Cell("Fill95", kColOldestEvent), L"12/12/2026 12:00:00 PM");
    // An unknown count is empty, not 0, and is no reason to hide a log.
    for (const char* name : {"AnalyticOn", "AnalyticOff", "Unopened"}) {
        EXPECT_EQ(Cell(name, kColEventsCount), L"") << name;
        EXPECT_EQ(Cell(name, kColOldestRecord), L"") << name;
    }
    EXPECT_EQ(Cell("NoEvents", kColEventsCount), L"0");
    settings_.hideChannelsZeroEvents = 1;
    for (const HeldLog& log : kLogs)
        EXPECT_EQ(report_.ItemShown(Item(log.name), 0), std::string(log.records) == "0" ? 0 : 1) << log.name;
}

TEST_F(HistoryScanTest, ShownColumnsReadEveryLogThatHasEvents)
{
    Scan(true, 7);
    for (const HeldLog& log : kLogs) {
        EXPECT_EQ(AsChannel(Item(log.name))->historyPresent != 0, ReadWhenShown(log)) << log.name;
    }
    EXPECT_EQ(Cell("AnalyticOff", kColHistory), L"0 d 01:00");
    EXPECT_EQ(Cell("Refused", kColHistory), L"");
    EXPECT_EQ(Cell("Fill94", kColHistory), L"1 d 00:00");
    EXPECT_EQ(Cell("KeepFull", kColOldestEvent), L"12/13/2026 12:00:00 PM");
    EXPECT_EQ(Cell("ArchiveFull", kColHistory), L"0 d 01:00");
    // A disabled log still has its events.
    EXPECT_EQ(Cell("DisabledFull", kColHistory), L"0 d 01:00");
    // The times change no decision.
    for (const HeldLog& log : kLogs)
        EXPECT_EQ(report_.RiskOf(Item(log.name)), log.risk) << log.name;
}

TEST_F(HistoryScanTest, WithTheColumnsHiddenAndTheWarningOffNothingIsRead)
{
    Scan(false, 0);
    for (const HeldLog& log : kLogs) {
        EXPECT_EQ(AsChannel(Item(log.name))->historyPresent, 0) << log.name;
        // Discarding needs no times and no span: it stays at risk.
        EXPECT_EQ(report_.RiskOf(Item(log.name)),
                  log.risk == LogRisk::Discards ? LogRisk::Discards : LogRisk::None)
            << log.name;
    }
}

TEST_F(HistoryScanTest, TheColumnsSortAsTimesDurationsAndNumbers)
{
    Scan(true, 7);
    using Names = std::vector<std::string>;
    // Logs without times first, then by span: "30 d" after "7 d" after "2 d".
    EXPECT_EQ(OrderBy(L"History", false),
              (Names{"AnalyticOn", "NoEvents", "Refused", "Unopened", "AnalyticOff", "ArchiveFull", "DisabledFull",
                     "Fill94", "KeepFull", "Fill95", "JustUnderSeven", "ExactlySeven", "Fill100Long"}));
    EXPECT_EQ(OrderBy(L"Oldest Event", true),
              (Names{"AnalyticOff", "ArchiveFull", "DisabledFull", "Fill94", "KeepFull", "Fill95", "JustUnderSeven",
                     "ExactlySeven", "Fill100Long", "AnalyticOn", "NoEvents", "Refused", "Unopened"}));
    EXPECT_EQ(OrderBy(L"Fill", false),
              (Names{"Fill94", "Fill95", "KeepFull", "AnalyticOff", "AnalyticOn", "ArchiveFull", "DisabledFull",
                     "ExactlySeven", "Fill100Long", "JustUnderSeven", "NoEvents", "Refused", "Unopened"}));
}

}  // namespace
