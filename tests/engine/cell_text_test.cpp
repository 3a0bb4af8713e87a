// Cell texts and orderings of channel items in a fixed locale and time zone
// (CTest runs this program with en-US and Europe/Berlin, and the German group
// once more with de-DE).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "channels/channel_report.h"
#include "report/plain_values.h"
#include "settings/app_settings.h"
#include "tests/support/list_window.h"

namespace {

// The cell as a channel list with the given options shows it.
std::wstring CellOf(const ChannelRecord& record, int column, const AppSettings* settings = nullptr)
{
    // A fresh ChannelReport for each call takes the settings as they are now; the result of
    // CellText is turned into a std::wstring here, before buffer leaves scope.
    ChannelReport report(settings);
    wchar_t buffer[kReportTextChars];
    return report.CellText(&record, column, buffer);
}

bool UserLocaleIs(WORD language)
{
    // Only the primary language of the user default locale is compared, so any English or German
    // sublanguage passes the check.
    return PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) == language;
}

void WithFile(ChannelRecord& c, uint64_t size, FILETIME modified, FILETIME created)
{
    // Marks the file as found and splits the 64-bit size into the find data's high and low DWORDs,
    // e.g. 5,000,000,000 gives high 1 and low 705,032,704.
    c.fileFound = 1;
    c.fileEntry.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    c.fileEntry.nFileSizeLow = static_cast<DWORD>(size);
    c.fileEntry.ftLastWriteTime = modified;
    c.fileEntry.ftCreationTime = created;
}

uint64_t TimeValue(FILETIME time)
{
    // Joins the two halves into one 64-bit count of 100-nanosecond ticks, the form the record's
    // event-time fields take.
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME Later(FILETIME time, uint64_t minutes)
{
    // One minute is 60 × 10,000,000 ticks of 100 ns, i.e. 600,000,000; the sum is split back into
    // low and high DWORDs in FILETIME field order.
    const uint64_t value = TimeValue(time) + minutes * 600000000ull;
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

std::function<void(ChannelRecord&)> History(FILETIME oldest, FILETIME newest)
{
    // Both times are captured by value, so the returned setup stays usable after History returns;
    // historyPresent is what makes the span and event times show at all.
    return [=](ChannelRecord& c) {
        c.oldestEvent = TimeValue(oldest);
        c.newestEvent = TimeValue(newest);
        c.historyPresent = 1;
    };
}

// One table row: a label for failure output, an optional setup applied to a fresh MakeChannel
// record (null keeps its defaults), the column asked for and the expected text.
struct CellCase {
    const char* what;
    std::function<void(ChannelRecord&)> setUp;
    int column;
    const wchar_t* text;
};

class EnglishCellText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips rather than fails under another locale, since the separators and date forms
        // expected below are English.
        if (!UserLocaleIs(LANG_ENGLISH))
            GTEST_SKIP() << "needs an English user locale";
    }
    AppSettings settings_;
};

TEST_F(EnglishCellText, EveryColumnShowsItsText)
{
    // Noon UTC on days either side of the daylight-saving change, so in the Berlin zone they show
    // as 1 PM and 2 PM.
    const FILETIME winter = UtcTime(2024, 1, 15, 12, 0, 0);
    const FILETIME summer = UtcTime(2024, 7, 15, 12, 0, 0);
    // The size rows trace whole kilobytes rounded down: 1,052,672 / 1024 = 1,028 KB, 1023 bytes
    // gives 0 KB, and 20,971,520 + 1023 bytes gives 20,480 KB. Fill is file size over maximum in
    // whole percent rounded down, 579 of 1000 giving 57 % and 1500 of 1000 capped at 100 %. The
    // *Present flags, not the stored value, decide whether a count shows. An unread configuration
    // blanks the maximum size yet still shows the default type Admin, and a FILETIME with a zero
    // high part counts as no time.
    const CellCase cases[] = {
        {"name", nullptr, kColChannelName, L"Channel"},
        {"publisher", [](ChannelRecord& c) { c.publisher = L"Pub"; }, kColPublisher, L"Pub"},
        {"file name after backslash", [](ChannelRecord& c) { c.logFilePath = L"C:\\a\\b.evtx"; }, kColFilename, L"b.evtx"},
        {"file name after slash", [](ChannelRecord& c) { c.logFilePath = L"C:\\a/b/c.evtx"; }, kColFilename, L"c.evtx"},
        {"file name without separator", [](ChannelRecord& c) { c.logFilePath = L"plain.evtx"; }, kColFilename, L"plain.evtx"},
        {"empty path", nullptr, kColFilename, L""},
        {"full path", [](ChannelRecord& c) { c.logFilePath = L"C:\\a\\b.evtx"; }, kColFullPath, L"C:\\a\\b.evtx"},
        {"enabled", nullptr, kColEnabled, L"Yes"},
        {"disabled", [](ChannelRecord& c) { c.enabled = 0; }, kColEnabled, L"No"},
        {"classic", [](ChannelRecord& c) { c.classic = 1; }, kColClassic, L"Yes"},
        {"auto-backup", [](ChannelRecord& c) { c.autoBackup = 1; }, kColAutoBackup, L"Yes"},
        {"retention", nullptr, kColRetention, L"No"},
        {"reached", [](ChannelRecord& c) { c.reachedMaxSize = 1; }, kColReachedMaximumSize, L"Yes"},
        {"max size grouped", [](ChannelRecord& c) { c.maxSize = 1052672; }, kColMaximumSize, L"1,028 KB"},
        {"max size below 1 KB", [](ChannelRecord& c) { c.maxSize = 1023; }, kColMaximumSize, L"0 KB"},
        {"max size rounded down", [](ChannelRecord& c) { c.maxSize = 20971520 + 1023; }, kColMaximumSize, L"20,480 KB"},
        {"max size unread", [](ChannelRecord& c) { c.maxSize = 4096; c.configRead = 0; }, kColMaximumSize, L""},
        {"type debug", [](ChannelRecord& c) { c.channelType = 3; }, kColChannelType, L"Debug"},
        {"type out of range", [](ChannelRecord& c) { c.channelType = 4; }, kColChannelType, L""},
        {"type of unread channel", [](ChannelRecord& c) { c.configRead = 0; }, kColChannelType, L"Admin"},
        {"isolation custom", [](ChannelRecord& c) { c.isolation = 2; }, kColChannelIsolation, L"Custom"},
        {"isolation out of range", [](ChannelRecord& c) { c.isolation = 3; }, kColChannelIsolation, L""},
        {"events grouped", [](ChannelRecord& c) { c.eventsCount = 1234567; c.eventsCountPresent = 1; }, kColEventsCount, L"1,234,567"},
        {"events zero", [](ChannelRecord& c) { c.eventsCountPresent = 1; }, kColEventsCount, L"0"},
        {"events absent", [](ChannelRecord& c) { c.eventsCount = 5; }, kColEventsCount, L""},
        {"oldest plain digits", [](ChannelRecord& c) { c.oldestRecord = 1234567; c.oldestRecordPresent = 1; }, kColOldestRecord, L"1234567"},
        {"oldest absent", [](ChannelRecord& c) { c.oldestRecord = 7; }, kColOldestRecord, L""},
        {"file size", [&](ChannelRecord& c) { WithFile(c, 69632, winter, winter); }, kColFileSize, L"69,632"},
        {"file size above 4 GB", [&](ChannelRecord& c) { WithFile(c, 5000000000ULL, winter, winter); }, kColFileSize, L"5,000,000,000"},
        {"file size without file", nullptr, kColFileSize, L""},
        {"winter time is UTC+1", [&](ChannelRecord& c) { WithFile(c, 1, winter, summer); }, kColFileModified, L"1/15/2024 1:00:00 PM"},
        {"summer time is UTC+2", [&](ChannelRecord& c) { WithFile(c, 1, winter, summer); }, kColFileCreated, L"7/15/2024 2:00:00 PM"},
        {"time without file", nullptr, kColFileModified, L""},
        {"zero time", [&](ChannelRecord& c) { WithFile(c, 1, FILETIME{}, FILETIME{}); }, kColFileModified, L""},
        {"high part zero", [&](ChannelRecord& c) { WithFile(c, 1, FILETIME{123, 0}, FILETIME{}); }, kColFileModified, L""},
        {"unknown column", nullptr, 17, L""},
        {"oldest event", History(winter, summer), kColOldestEvent, L"1/15/2024 1:00:00 PM"},
        {"newest event", History(winter, summer), kColNewestEvent, L"7/15/2024 2:00:00 PM"},
        {"history in days", History(winter, Later(winter, 3 * 1440 + 4 * 60 + 5)), kColHistory, L"3 d 04:05"},
        {"history of minutes", History(winter, Later(winter, 12)), kColHistory, L"0 d 00:12"},
        {"history of one event", History(winter, winter), kColHistory, L"0 d 00:00"},
        {"history not read", nullptr, kColHistory, L""},
        {"times not read", nullptr, kColOldestEvent, L""},
        {"fill rounded down", [&](ChannelRecord& c) { c.maxSize = 1000; WithFile(c, 579, winter, winter); }, kColFill, L"57 %"},
        {"fill capped", [&](ChannelRecord& c) { c.maxSize = 1000; WithFile(c, 1500, winter, winter); }, kColFill, L"100 %"},
        {"fill without file", [](ChannelRecord& c) { c.maxSize = 1000; }, kColFill, L""},
        {"fill without maximum", [&](ChannelRecord& c) { c.maxSize = 0; WithFile(c, 10, winter, winter); }, kColFill, L""},
    };
    // Every row starts from its own record, so no setup leaks into the next row.
    for (const CellCase& k : cases) {
        ChannelRecord record = MakeChannel(L"Channel");
        if (k.setUp)
            k.setUp(record);
        EXPECT_EQ(CellOf(record, k.column, &settings_), k.text) << k.what;
    }
}

TEST_F(EnglishCellText, TimesInGmtShowTheStoredUtcTime)
{
    // With showTimeInGmt set, the stored UTC time is printed with no zone shift.
    settings_.showTimeInGmt = 1;
    ChannelRecord record = MakeChannel(L"Channel");
    WithFile(record, 1, UtcTime(2024, 7, 15, 12, 0, 0), UtcTime(2024, 1, 15, 23, 30, 5));
    EXPECT_EQ(CellOf(record, kColFileModified, &settings_), L"7/15/2024 12:00:00 PM");
    // 11:30:05 PM UTC on 15 January is 12:30:05 AM on the 16th at UTC+1, the case checked after
    // the option is cleared.
    EXPECT_EQ(CellOf(record, kColFileCreated, &settings_), L"1/15/2024 11:30:05 PM");
    // Local conversion would have moved this one into the next day.
    settings_.showTimeInGmt = 0;
    EXPECT_EQ(CellOf(record, kColFileCreated, &settings_), L"1/16/2024 12:30:05 AM");
}

class GermanCellText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips outside a German user locale, so the English CTest entry only runs the English
        // group.
        if (!UserLocaleIs(LANG_GERMAN))
            GTEST_SKIP() << "needs a German user locale (second CTest entry)";
    }
    AppSettings settings_;
};

TEST_F(GermanCellText, NumbersAndTimesFollowTheLocale)
{
    // The German locale groups thousands with periods; the oldest-record column stays ungrouped in
    // both locales.
    const CellCase cases[] = {
        {"max size", [](ChannelRecord& c) { c.maxSize = 1052672; }, kColMaximumSize, L"1.028 KB"},
        {"events", [](ChannelRecord& c) { c.eventsCount = 1234567; c.eventsCountPresent = 1; }, kColEventsCount, L"1.234.567"},
        {"oldest", [](ChannelRecord& c) { c.oldestRecord = 1234567; c.oldestRecordPresent = 1; }, kColOldestRecord, L"1234567"},
        {"file size", [](ChannelRecord& c) { WithFile(c, 69632, FILETIME{}, FILETIME{}); }, kColFileSize, L"69.632"},
    };
    for (const CellCase& k : cases) {
        ChannelRecord record = MakeChannel(L"Kanal");
        if (k.setUp)
            k.setUp(record);
        EXPECT_EQ(CellOf(record, k.column, &settings_), k.text) << k.what;
    }

    // The short date is the platform's (Wine writes 15.1.2024, Windows
    // 15.01.2024); the hour shows the date's own daylight-saving rule.
    struct TimeCase {
        int month;
        const wchar_t* clock;
    } times[] = {{1, L" 13:00:00"}, {7, L" 14:00:00"}};
    for (const TimeCase& t : times) {
        // Asks the user locale for the same day's short date at run time, so only the clock part
        // is fixed: noon UTC is 13:00 in January and 14:00 in July.
        SYSTEMTIME day = {};
        day.wYear = 2024;
        day.wMonth = static_cast<WORD>(t.month);
        day.wDay = 15;
        wchar_t date[128];
        // Stops the test if the date cannot be formatted, since the comparison below would then be
        // meaningless.
        ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &day, nullptr, date, 128), 0);
        // A period in the short date confirms the locale really formats dates the German way
        // before the cell is compared.
        EXPECT_NE(wcschr(date, L'.'), nullptr) << "a German short date";
        ChannelRecord record = MakeChannel(L"Kanal");
        // Only the modified time is set; the created time stays zero and is not shown.
        WithFile(record, 1, UtcTime(2024, t.month, 15, 12, 0, 0), FILETIME{});
        EXPECT_EQ(CellOf(record, kColFileModified, &settings_), std::wstring(date) + t.clock);
    }
}

// ---- Orderings ----------------------------------------------------------------

TEST(ChannelCompare, ColumnsWithTheirOwnOrderingCompareValues)
{
    ChannelRecord small = MakeChannel(L"b");
    ChannelRecord large = MakeChannel(L"a");
    small.maxSize = 1024;
    large.maxSize = 0x8000000000000000ULL;  // compared as signed, so this is the smaller
    // As a signed 64-bit value 0x8000000000000000 is the most negative number, so 1024 compares
    // greater and the result is 1.
    EXPECT_EQ(small.Compare(kColMaximumSize, &large), 1);

    ChannelRecord absent = MakeChannel(L"x");
    ChannelRecord zero = MakeChannel(L"y");
    ChannelRecord many = MakeChannel(L"z");
    absent.eventsCount = 100;  // not present, whatever the value
    zero.eventsCountPresent = 1;
    many.eventsCountPresent = 1;
    many.eventsCount = 10;
    // An absent count orders below every present one, zero included; present counts then compare
    // by value, and equal counts give 0.
    EXPECT_EQ(absent.Compare(kColEventsCount, &zero), -1);
    EXPECT_EQ(zero.Compare(kColEventsCount, &many), -1);
    EXPECT_EQ(many.Compare(kColEventsCount, &absent), 1);
    EXPECT_EQ(zero.Compare(kColEventsCount, &zero), 0);

    ChannelRecord older = MakeChannel(L"o");
    ChannelRecord newer = MakeChannel(L"n");
    // The two records are ordered one way by modified time and the other way by created time, so
    // each column must read its own field; the sizes 10 and 5,000,000,000 check that the high
    // DWORD takes part.
    WithFile(older, 10, UtcTime(2020, 1, 1, 0, 0, 0), UtcTime(2024, 1, 1, 0, 0, 0));
    WithFile(newer, 5000000000ULL, UtcTime(2023, 1, 1, 0, 0, 0), UtcTime(2019, 1, 1, 0, 0, 0));
    EXPECT_EQ(older.Compare(kColFileModified, &newer), -1);
    EXPECT_EQ(older.Compare(kColFileCreated, &newer), 1);
    EXPECT_EQ(older.Compare(kColFileSize, &newer), -1);
    ChannelRecord noFile = MakeChannel(L"none");
    // A record without a file orders before one that has a file.
    EXPECT_EQ(noFile.Compare(kColFileModified, &older), -1);

    for (int column : {0, 1, 3, 7, 16, 100})
        EXPECT_EQ(older.Compare(column, &newer), kCompareByText) << column;
}

TEST(ChannelShown, ViewOptionsHideChannels)
{
    AppSettings settings;
    ChannelRecord disabled = MakeChannel(L"d");
    disabled.enabled = 0;
    disabled.eventsCount = 3;
    ChannelRecord empty = MakeChannel(L"e");
    empty.eventsCountPresent = 1;
    // No count at all (an analytic log, a log that cannot be opened) is not 0.
    ChannelRecord unknown = MakeChannel(L"u");
    // disabled has a nonzero count, so only showOnlyEnabled hides it; filtered is enabled with a
    // count, so only useQuickFilter hides it; empty has a present count of zero, so only
    // hideChannelsZeroEvents hides it.
    ChannelRecord filtered = MakeChannel(L"f");
    filtered.eventsCount = 1;
    filtered.hiddenByQuickFilter = 1;
    // Each row gives the three options and whether d, e and f are expected shown (1) or hidden
    // (0); unknown is expected shown in every row.
    struct Case {
        int onlyEnabled, hideZero, quick;
        int d, e, f;
    } cases[] = {
        {0, 0, 0, 1, 1, 1},
        {1, 0, 0, 0, 1, 1},
        {0, 1, 0, 1, 0, 1},
        {0, 0, 1, 1, 1, 0},
        {1, 1, 1, 0, 0, 0},
    };
    for (const Case& k : cases) {
        settings.showOnlyEnabled = k.onlyEnabled;
        settings.hideChannelsZeroEvents = k.hideZero;
        settings.useQuickFilter = k.quick;
        // A new report per row is built over the settings just changed.
        ChannelReport report(&settings);
        EXPECT_EQ(report.ItemShown(&disabled, 0), k.d);
        EXPECT_EQ(report.ItemShown(&empty, 0), k.e);
        EXPECT_EQ(report.ItemShown(&filtered, 0), k.f);
        EXPECT_EQ(report.ItemShown(&unknown, 0), 1);
    }
}

}  // namespace

// ---- The plain form (/plain) --------------------------------------------------

// The same in every locale and time zone: CTest runs it in en-US and de-DE.
TEST(PlainCellText, EveryKindOfColumnInOneFormForPrograms)
{
    // Besides the text, a plain cell reports whether it is empty and whether it is written quoted:
    // names, times and keywords are quoted even when empty, numbers and booleans are not.
    struct PlainCase {
        const char* what;
        std::function<void(ChannelRecord&)> setUp;
        int column;
        const wchar_t* text;
        bool empty;
        bool quoted;
    };
    // The plain form writes this as 2024-06-15T12:15:28Z in every zone, as the rows below expect.
    const FILETIME june = UtcTime(2024, 6, 15, 12, 15, 28);
    // The plain form drops grouping and units: the maximum size 20,971,520 + 1023 is written as
    // 20972543 bytes, a three-minute history as 180 seconds and two days as 2 × 86,400 = 172800,
    // while keywords stay quoted hex text.
    const PlainCase cases[] = {
        {"name", nullptr, kColChannelName, L"Channel", false, true},
        {"empty publisher", nullptr, kColPublisher, L"", true, true},
        {"enabled", nullptr, kColEnabled, L"true", false, false},
        {"disabled", [](ChannelRecord& c) { c.enabled = 0; }, kColEnabled, L"false", false, false},
        {"unread configuration", [](ChannelRecord& c) { c.configRead = 0; }, kColEnabled, L"", true, false},
        {"maximum size in bytes", [](ChannelRecord& c) { c.maxSize = 20971520 + 1023; }, kColMaximumSize,
         L"20972543", false, false},
        {"events without grouping", [](ChannelRecord& c) { c.eventsCount = 196608; c.eventsCountPresent = 1; },
         kColEventsCount, L"196608", false, false},
        {"events absent", nullptr, kColEventsCount, L"", true, false},
        {"level", [](ChannelRecord& c) { c.level = 4; c.levelPresent = 1; }, kColLevel, L"4", false, false},
        {"file size above 4 GB", [&](ChannelRecord& c) { WithFile(c, 5000000000ULL, june, june); }, kColFileSize,
         L"5000000000", false, false},
        {"file time in UTC", [&](ChannelRecord& c) { WithFile(c, 1, june, june); }, kColFileModified,
         L"2024-06-15T12:15:28Z", false, true},
        {"zero time", [&](ChannelRecord& c) { WithFile(c, 1, FILETIME{}, june); }, kColFileModified, L"", true, true},
        {"history in seconds", History(june, Later(june, 3)), kColHistory, L"180", false, false},
        {"history of days", History(june, Later(june, 2 * 1440)), kColHistory, L"172800", false, false},
        {"newest event", History(june, Later(june, 3)), kColNewestEvent, L"2024-06-15T12:18:28Z", false, true},
        {"fill", [&](ChannelRecord& c) { c.maxSize = 1000; WithFile(c, 579, june, june); }, kColFill, L"57", false,
         false},
        {"fill unknown", nullptr, kColFill, L"", true, false},
        {"keywords stay text", [](ChannelRecord& c) { c.keywords = 0x8000000000000000ull; c.keywordsPresent = 1; },
         kColKeywords, L"0x8000000000000000", false, true},
    };
    AppSettings settings;
    ChannelReport report(&settings);
    // Init must succeed before any plain cell is read; the test stops here otherwise.
    ASSERT_TRUE(report.Init());
    for (const PlainCase& k : cases) {
        ChannelRecord record = MakeChannel(L"Channel");
        if (k.setUp)
            k.setUp(record);
        wchar_t buffer[kReportTextChars];
        // cell.text is checked while buffer is still in scope.
        const PlainCell cell = PlainCellOf(report, &record, k.column, buffer);
        EXPECT_STREQ(cell.text, k.text) << k.what;
        EXPECT_EQ(cell.empty, k.empty) << k.what;
        EXPECT_EQ(cell.quoted, k.quoted) << k.what;
    }
}
