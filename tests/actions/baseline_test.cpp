// Baseline files and what a channel lacks of them, without the service:
// the parser against a table of texts, the decision against a table of
// channel states, the file's encodings and the saved baseline read back.
#include <gtest/gtest.h>

#include <string>

#include "channels/baseline.h"
#include "resources/resource.h"
#include "tests/support/files.h"
#include "util/strings.h"

namespace {

// Each parsed section becomes one line for comparison with the tables. "!" marks a section the
// cases treat as an exact name rather than a pattern with * or ?. A "?" marks a size whose stored
// text is not the number kept; no case expects one.
std::wstring Rules(const Baseline& baseline)
{
    // One line per section: NAME[!] e=yes s>=N r=M a=TEXT (only the keys given).
    std::wstring text;
    for (int i = 0; i < baseline.SectionCount(); ++i) {
        const BaselineSection& s = baseline.Section(i);
        text += baseline.SectionName(i);
        if (s.exact)
            text += L"!";
        if (s.set & kBaselineEnabled)
            text += s.enabled ? L" e=yes" : L" e=no";
        if (s.set & kBaselineMaxSize) {
            text += s.sizeRule == SizeRule::AtLeast ? L" s>=" : s.sizeRule == SizeRule::AtMost ? L" s<=" : L" s=";
            text += std::to_wstring(s.maxSizeKb);
            if (std::wstring(baseline.String(s.maxSizeText)) != std::to_wstring(s.maxSizeKb))
                text += L"?";
            // Written off the 64 KB steps: the size as written follows.
            if (s.maxSizeWritten != s.maxSizeKb)
                text += L"(" + std::to_wstring(s.maxSizeWritten) + L")";
        }
        if (s.set & kBaselineRetention)
            text += L" r=" + std::to_wstring(s.retentionMode);
        if (s.set & kBaselineAccess)
            text += std::wstring(L" a=") + baseline.String(s.access);
        if (s.set & kBaselineKeepDays)
            text += L" k=" + std::to_wstring(s.keepDays);
        text += L"\n";
    }
    return text;
}

TEST(BaselineParse, TextsTable)
{
    struct {
        const wchar_t* text;
        // A null rules means the text must be refused, and the last three fields then describe the
        // error.
        const wchar_t* rules;  // null: refused
        int line;              // of the error
        int message;
        const wchar_t* first;  // the error's first text
    } const cases[] = {
        // No section: a check of it would check nothing.
        {L"", nullptr, 0, IDS_BASELINE_EMPTY, L""},
        {L"; only a comment\r\n# another\r\n\r\n", nullptr, 0, IDS_BASELINE_EMPTY, L""},
        // Valid: comments, blanks, line ends, case of keys and words, patterns.
        {L"[A]\n", L"A!\n"},
        {L"[Application]\r\nEnabled = yes\r\nMaxSize = >=32768\r\nRetention = overwrite\r\n",
         L"Application! e=yes s>=32768 r=0\n"},
        {L"[Security]\nmaxsize=<= 4096\nRETENTION=Archive\nenabled=NO", L"Security! e=no s<=4096 r=1\n"},
        {L"  [ Microsoft-Windows-*/Operational ]  \n\tMaxSize\t=\t20480\t\n",
         L"Microsoft-Windows-*/Operational s=20480\n"},
        {L"[Sys?em]\nRetention = keep\n[Sys?em]\nRetention = overwrite\n", L"Sys?em r=2\nSys?em r=0\n"},
        {L"[Microsoft-Windows-AppLocker/EXE and DLL]\nMaxSize = 1024\nMaxSize2 = 1\n", nullptr, 3,
         IDS_BASELINE_UNKNOWN_KEY, L"MaxSize2"},
        {L"[A]\nAccess = O:BAG:SYD:(A;;0x7;;;BA)(A;;0x2;;;AU)\n", L"A! a=O:BAG:SYD:(A;;0x7;;;BA)(A;;0x2;;;AU)\n"},
        {L"[A]\nAccess = O:BAG:SYD:(A;;0x1;;;S-1-5-32-573)=x\n", L"A! a=O:BAG:SYD:(A;;0x1;;;S-1-5-32-573)=x\n"},
        {L"[A]\nMaxSize = 2147483647\n", L"A! s=2147483584(2147483647)\n"},
        // Sizes as Windows keeps them: "at most" rounds down to 64 KB, the others up.
        {L"[A]\nMaxSize = 20000\n", L"A! s=20032(20000)\n"},
        {L"[A]\nMaxSize = >=1028\n", L"A! s>=1088(1028)\n"},
        {L"[A]\nMaxSize = <=4100\n", L"A! s<=4096(4100)\n"},
        {L"[A]\nMaxSize = <=1087\n", L"A! s<=1024(1087)\n"},
        {L"[A]\nMaxSize = 961\n", L"A! s=1024(961)\n"},
        {L"[A]\n; Enabled = maybe\nEnabled = yes\n", L"A! e=yes\n"},
        {L"[Security]\nKeepDays = 90\nMaxSize = >=20480\n", L"Security! s>=20480 k=90\n"},
        {L"[*]\nkeepdays=1\n[A]\nKEEPDAYS = 36500\n", L"* k=1\nA! k=36500\n"},
        // Refused, each with its line.
        {L"Enabled = yes\n", nullptr, 1, IDS_BASELINE_NO_SECTION, L"Enabled"},
        {L"[A]\nEnabled yes\n", nullptr, 2, IDS_BASELINE_MALFORMED, L""},
        {L"[A\nEnabled = yes\n", nullptr, 1, IDS_BASELINE_MALFORMED, L""},
        {L"[]\n", nullptr, 1, IDS_BASELINE_MALFORMED, L""},
        {L"[  ]\n", nullptr, 1, IDS_BASELINE_MALFORMED, L""},
        {L"[A]\n= yes\n", nullptr, 2, IDS_BASELINE_MALFORMED, L""},
        {L"[A]\r\n\r\nSize = 1\r\n", nullptr, 3, IDS_BASELINE_UNKNOWN_KEY, L"Size"},
        {L"[A]\nEnabled = yes\nenabled = no\n", nullptr, 3, IDS_BASELINE_DUPLICATE_KEY, L"Enabled"},
        {L"[A]\nEnabled = yes\n[A]\nEnabled = no\n", L"A! e=yes\nA! e=no\n"},
        {L"[A]\nEnabled = true\n", nullptr, 2, IDS_BAD_VALUE, L"Enabled"},
        {L"[A]\nMaxSize = 2147483648\n", nullptr, 2, IDS_BAD_VALUE, L"MaxSize"},
        {L"[A]\nMaxSize = -1\n", nullptr, 2, IDS_BAD_VALUE, L"MaxSize"},
        {L"[A]\nMaxSize = >32768\n", nullptr, 2, IDS_BAD_VALUE, L"MaxSize"},
        {L"[A]\nMaxSize = 32 MB\n", nullptr, 2, IDS_BAD_VALUE, L"MaxSize"},
        {L"[A]\nMaxSize = >=\n", nullptr, 2, IDS_BAD_VALUE, L"MaxSize"},
        {L"[A]\nRetention = forever\n", nullptr, 2, IDS_BAD_VALUE, L"Retention"},
        // Under 1,024 KB once rounded: Windows keeps no such log.
        {L"[A]\nMaxSize = 960\n", nullptr, 2, IDS_BASELINE_SIZE_TOO_SMALL, L"MaxSize"},
        {L"[A]\nEnabled = yes\nMaxSize = <=1000\n", nullptr, 3, IDS_BASELINE_SIZE_TOO_SMALL, L"MaxSize"},
        {L"[A]\nMaxSize = 0\n", nullptr, 2, IDS_BASELINE_SIZE_TOO_SMALL, L"MaxSize"},
        {L"[A]\nMaxSize = >=64\n", nullptr, 2, IDS_BASELINE_SIZE_TOO_SMALL, L"MaxSize"},
        {L"[A]\nAccess =\n", nullptr, 2, IDS_BAD_VALUE, L"Access"},
        {L"[A]\nKeepDays = 0\n", nullptr, 2, IDS_BAD_VALUE, L"KeepDays"},
        {L"[A]\nKeepDays = 36501\n", nullptr, 2, IDS_BAD_VALUE, L"KeepDays"},
        {L"[A]\nKeepDays = 90 days\n", nullptr, 2, IDS_BAD_VALUE, L"KeepDays"},
        {L"[A]\nKeepDays = 7\nKeepDays = 8\n", nullptr, 3, IDS_BASELINE_DUPLICATE_KEY, L"KeepDays"},
    };
    // Each case parses into a fresh Baseline and BaselineError.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        Baseline baseline;
        BaselineError error;
        const bool parsed = baseline.Parse(c.text, &error);
        // A text is accepted exactly when the case gives rules.
        ASSERT_EQ(parsed, c.rules != nullptr);
        if (parsed) {
            EXPECT_EQ(Rules(baseline), c.rules);
            continue;
        }
        // A refused text leaves no sections behind, even when earlier sections of it were valid.
        EXPECT_EQ(baseline.SectionCount(), 0);
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.message, c.message);
        // The first text is the key that failed, or empty for malformed lines and for a file with
        // no section.
        EXPECT_STREQ(error.texts[0], c.first);
    }
}

TEST(BaselineParse, ErrorNamesTheFileAndTheLine)
{
    Baseline baseline;
    BaselineError error;
    ASSERT_FALSE(baseline.Parse(L"[A]\nEnabled = yes\nRetention = forever\n", &error));
    StringBuffer text;
    // A parse error reads "file, line N: message", quoting the raw value.
    DescribeBaselineError(L"C:\\b\\cis.ini", error, &text);
    EXPECT_STREQ(text.Value(), L"C:\\b\\cis.ini, line 3: Not a valid value for Retention: \"forever\"");
    // Reset, so the earlier line and texts do not leak into the next message.
    error = BaselineError();
    error.code = ERROR_FILE_NOT_FOUND;
    DescribeBaselineError(L"gone.ini", error, &text);
    // With a system code and no line, only the prefix "file: Error 2: " is checked, not the
    // system's message that follows.
    EXPECT_EQ(std::wstring(text.Value()).rfind(L"gone.ini: Error 2: ", 0), 0u) << text.Value();
    error = BaselineError();
    ASSERT_FALSE(baseline.Parse(L"; ours\n[Setup]\nMaxSize = <=1000\n", &error));
    DescribeBaselineError(L"ours.ini", error, &text);
    // The raw "<=1000" is quoted, not the 960 it rounds to (15 × 64), which is under 1,024.
    EXPECT_STREQ(text.Value(), L"ours.ini, line 3: MaxSize is under 1,024 KB after rounding to 64 KB: \"<=1000\"");
    ASSERT_FALSE(baseline.Parse(L"; nothing yet\n", &error));
    DescribeBaselineError(L"empty.ini", error, &text);
    // An empty file gets "no section" with no line number.
    EXPECT_STREQ(text.Value(), L"empty.ini: no section");
}

TEST(BaselineLoad, EncodingsOfTheFile)
{
    TestFolder dir(L"baseline");
    // UTF-8 text: the ä is the bytes C3 A4.
    const std::string body = "; \xc3\xa4\n[Application]\r\nMaxSize = >=32768\r\n";
    std::u16string wide = u"; \u00e4\n[Application]\r\nMaxSize = >=32768\r\n";
    // The same text as UTF-16LE after an FF FE byte-order mark, written by hand with the low byte
    // first.
    std::string utf16 = "\xff\xfe";
    for (char16_t ch : wide) {
        utf16 += static_cast<char>(ch & 0xFF);
        utf16 += static_cast<char>(ch >> 8);
    }
    struct {
        std::string bytes;
        bool ok;
        DWORD code;
    } const cases[] = {
        {body, true, 0},
        {"\xef\xbb\xbf" + body, true, 0},
        {utf16, true, 0},
        {"[A]\nEnabled = yes\n\xff\n", false, ERROR_NO_UNICODE_TRANSLATION},  // not UTF-8
        {std::string("[A]\n\0Enabled = yes\n", 18), false, ERROR_NO_UNICODE_TRANSLATION},
        // Empty, or a bare byte-order mark: no section (no code: the file was read).
        {"", false, 0},
        {"\xef\xbb\xbf", false, 0},
        {"\xff\xfe", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // The same file is overwritten for each case.
        const std::wstring path = dir.File(L"base.ini");
        WriteFileBytes(path, c.bytes);
        Baseline baseline;
        BaselineError error;
        ASSERT_EQ(baseline.Load(path.c_str(), &error), c.ok);
        // The code stays 0 both on success and for a file that was read but held no section.
        EXPECT_EQ(error.code, c.code);
        if (c.ok) {
            EXPECT_EQ(Rules(baseline), L"Application! s>=32768\n");
        }
    }
    Baseline baseline;
    BaselineError error;
    // A missing file fails with the system's file-not-found code.
    EXPECT_FALSE(baseline.Load(dir.File(L"none.ini").c_str(), &error));
    EXPECT_EQ(error.code, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// One row of channel state, with sizes in KB as the baseline writes them.
struct ChannelState {
    const wchar_t* name;
    int enabled;
    uint64_t maxSizeKb;
    int retention;
    int autoBackup;
    const wchar_t* access;
};

ChannelRecord MakeChannel(const ChannelState& state)
{
    ChannelRecord record;
    InitChannelRecord(&record);
    record.name = state.name;  // the table's texts outlive the record
    // configRead set, so the values below count as read from the channel.
    record.configRead = 1;
    record.enabled = state.enabled;
    // The record keeps its size in bytes: 32768 KB becomes 33,554,432.
    record.maxSize = state.maxSizeKb * 1024;
    record.retention = state.retention;
    record.autoBackup = state.autoBackup;
    record.access = state.access;
    return record;
}

// Returns "-" when no section matches the channel and sets differs to 0. Otherwise it sets differs
// to the mask of keys that differ and joins the described changes with "; ", checking that each
// change targets this channel.
std::wstring ChangesText(const Baseline& baseline, const ChannelRecord& channel, unsigned* differs)
{
    BaselineExpectation expected;
    if (!baseline.Expect(channel.name, &expected)) {
        *differs = 0;
        return L"-";
    }
    *differs = BaselineDifferences(expected, channel);
    ChannelChange changes[kMaxBaselineChanges];
    const int count = BaselineChanges(expected, channel, channel.name, changes);
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(ChangeMatches(changes[i], channel.name));
        StringBuffer described;
        DescribeChange(changes[i], L"", &described);
        text += (i ? L"; " : L"") + std::wstring(described.Value());
    }
    return text;
}

TEST(BaselineDecision, ChannelStatesTable)
{
    const wchar_t* const kText =
        L"[Microsoft-Gamma/Operational]\nEnabled = no\nMaxSize = 4096\nRetention = keep\n"
        L"[Application]\nMaxSize = >=32768\nRetention = overwrite\n"
        L"[Security]\nMaxSize = >=196608\nRetention = archive\n"
        L"[Setup]\nMaxSize = <=4096\nRetention = keep\n"
        L"[System]\nMaxSize = 20480\n"
        L"[Microsoft-*/Operational]\nEnabled = yes\nMaxSize = >=1024\n"
        // Last section wins, key by key: Alpha keeps Enabled from above.
        L"[Microsoft-Alpha/*]\nMaxSize = 8192\nAccess = O:BAG:SYD:(A;;0x7;;;BA)\n"
        L"[*/Debug]\nEnabled = no\nMaxSize = 2048\n"
        L"[Rounded]\nMaxSize = 20000\n"
        L"[AtLeastOdd]\nMaxSize = >=1028\n"
        L"[AtMostOdd]\nMaxSize = <=4100\n"
        L"[Nothing-Matches-*]\nEnabled = yes\n"
        L"[microsoft-gamma/operational]\nMaxSize = 2048\n";
    Baseline baseline;
    BaselineError error;
    ASSERT_TRUE(baseline.Parse(kText, &error)) << error.line;
    // Short names for the difference bits used in the table below.
    const unsigned E = kBaselineEnabled, S = kBaselineMaxSize, R = kBaselineRetention, A = kBaselineAccess;
    struct {
        ChannelState state;
        unsigned differs;
        const wchar_t* changes;  // "-": no section matches
    } const cases[] = {
        // At least, each retention mode.
        {{L"Application", 1, 32768, 0, 0, L""}, 0, L""},
        {{L"application", 1, 65536, 0, 0, L""}, 0, L""},
        {{L"Application", 1, 32767, 0, 0, L""}, S, L"maxsize 32768"},
        {{L"Application", 1, 20480, 1, 0, L""}, S | R, L"maxsize 32768; retention overwrite"},
        {{L"Security", 1, 196608, 1, 1, L""}, 0, L""},
        {{L"Security", 1, 196608, 1, 0, L""}, R, L"retention archive"},
        {{L"Security", 1, 196608, 0, 1, L""}, R, L"retention archive"},
        // At most.
        {{L"Setup", 1, 4096, 1, 0, L""}, 0, L""},
        {{L"Setup", 1, 1024, 1, 0, L""}, 0, L""},
        {{L"Setup", 1, 4160, 0, 0, L""}, S | R, L"maxsize 4096; retention keep"},
        // Exactly, in whole KB.
        {{L"System", 0, 20480, 1, 1, L""}, 0, L""},
        {{L"System", 1, 20544, 0, 0, L""}, S, L"maxsize 20480"},
        {{L"System", 1, 20416, 0, 0, L""}, S, L"maxsize 20480"},
        // Enabled; an enable comes after the size.
        {{L"Microsoft-Bravo/Operational", 1, 1024, 0, 0, L""}, 0, L""},
        {{L"Microsoft-Bravo/Operational", 0, 512, 0, 0, L""}, E | S, L"maxsize 1024; enable"},
        // Last section wins, key by key; Access compared as text.
        {{L"Microsoft-Alpha/Operational", 1, 8192, 0, 0, L"O:BAG:SYD:(A;;0x7;;;BA)"}, 0, L""},
        {{L"Microsoft-Alpha/Operational", 0, 1024, 0, 0, L"O:BAG:SYD:(A;;0x7;;;ba)"}, E | S | A,
         L"maxsize 8192; access O:BAG:SYD:(A;;0x7;;;BA); enable"},
        // Names and patterns in file order: the pattern between the two
        // sections of Gamma enables it, the later section sets its size.
        {{L"Microsoft-Gamma/Operational", 1, 2048, 1, 0, L""}, 0, L""},
        {{L"Microsoft-Gamma/Operational", 0, 4096, 0, 0, L""}, E | S | R, L"maxsize 2048; retention keep; enable"},
        // A disable comes first, so that a Debug channel changes while disabled.
        {{L"Microsoft-Alpha/Debug", 1, 1024, 0, 0, L"O:BAG:SYD:(A;;0x7;;;BA)"}, E | S,
         L"disable; maxsize 2048"},
        {{L"Microsoft-Alpha/Debug", 0, 2048, 0, 0, L"O:BAG:SYD:(A;;0x7;;;BA)"}, 0, L""},
        // Sizes off the 64 KB steps: an exact one is met as written or as
        // Windows keeps it, and either rule sets what Windows keeps.
        {{L"Rounded", 1, 20032, 0, 0, L""}, 0, L""},
        {{L"Rounded", 1, 20000, 0, 0, L""}, 0, L""},
        {{L"Rounded", 1, 20480, 0, 0, L""}, S, L"maxsize 20032"},
        {{L"AtLeastOdd", 1, 1088, 0, 0, L""}, 0, L""},
        {{L"AtLeastOdd", 1, 1028, 0, 0, L""}, S, L"maxsize 1088"},
        {{L"AtMostOdd", 1, 4096, 0, 0, L""}, 0, L""},
        {{L"AtMostOdd", 1, 4100, 0, 0, L""}, S, L"maxsize 4096"},
        // No section matches: no finding.
        {{L"Microsoft-Alpha", 0, 1, 0, 0, L""}, 0, L"-"},
        {{L"Systems", 0, 1, 0, 0, L""}, 0, L"-"},
    };
    // The trace names the channel and its size, since several cases share a name.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.state.name)) + " " +
                     testing::PrintToString(c.state.maxSizeKb));
        const ChannelRecord channel = MakeChannel(c.state);
        unsigned differs = 0;
        EXPECT_EQ(ChangesText(baseline, channel, &differs), c.changes);
        EXPECT_EQ(differs, c.differs);
    }
    // A channel whose configuration was not read differs in all it is expected to have.
    ChannelRecord unread = MakeChannel({L"Security", 1, 196608, 1, 1, L""});
    unread.configRead = 0;
    BaselineExpectation expected;
    ASSERT_TRUE(baseline.Expect(unread.name, &expected));
    EXPECT_EQ(BaselineDifferences(expected, unread), S | R);
}

// A log with a rate: file bytes written over spanMinutes.
ChannelRecord MakeLogWithRate(const wchar_t* name, uint64_t maxSizeKb, uint64_t fileKb, uint64_t spanMinutes)
{
    ChannelRecord record = MakeChannel({name, 1, maxSizeKb, 0, 0, L""});
    record.fileFound = 1;
    // The file size in bytes is split into the two DWORD halves of the file entry.
    record.fileEntry.nFileSizeLow = static_cast<DWORD>(fileKb * 1024);
    record.fileEntry.nFileSizeHigh = static_cast<DWORD>((fileKb * 1024) >> 32);
    record.eventsCountPresent = 1;
    record.eventsCount = 1000;
    // Event times count in 100-nanosecond units, so one minute is 600,000,000; the span is newest
    // minus oldest.
    record.oldestEvent = 133000000000000000ull;
    record.newestEvent = record.oldestEvent + spanMinutes * 600000000ull;
    record.historyPresent = 1;
    return record;
}

// The rate is file KB over the span between oldest and newest event. Each expected size in this
// table is five quarters of rate times days, for example 2,048 × 90 = 184,320 and × 1.25 =
// 230,400. A 30-minute span gives no rate, and a log already at 4194240 gets no size change yet
// still differs.
TEST(BaselineDecision, KeepDaysTable)
{
    const wchar_t* const kText =
        L"[Security]\nKeepDays = 90\n"
        L"[System]\nMaxSize = >=8192\nKeepDays = 30\n"
        L"[Application]\nMaxSize = <=2048\nKeepDays = 7\n"
        L"[Setup]\nMaxSize = 4096\n"
        L"[Setup]\nKeepDays = 7\n";
    Baseline baseline;
    BaselineError error;
    ASSERT_TRUE(baseline.Parse(kText, &error)) << error.line;
    // True here because some section sets KeepDays.
    EXPECT_TRUE(baseline.KeepsDays());
    const unsigned S = kBaselineMaxSize, K = kBaselineKeepDays;
    // A day in minutes, the unit MakeLogWithRate takes.
    const uint64_t day = 24 * 60;
    struct {
        const char* what;
        ChannelRecord log;
        unsigned differs;
        const wchar_t* changes;
        bool cannotHold;
    } const cases[] = {
        // 2,048 KB a day: 90 days need 230,400 KB.
        {"short", MakeLogWithRate(L"Security", 20480, 20480, 10 * day), K, L"maxsize 230400", false},
        {"exactly enough", MakeLogWithRate(L"Security", 230400, 20480, 10 * day), 0, L"", false},
        {"never lowered", MakeLogWithRate(L"Security", 512000, 20480, 10 * day), 0, L"", false},
        {"rate unknown: no finding", MakeLogWithRate(L"Security", 1024, 20480, 30), 0, L"", false},
        // 100 MB a day: the ceiling is set, and it still cannot hold them.
        {"cannot hold", MakeLogWithRate(L"Security", 20480, 102400, day), K, L"maxsize 4194240", true},
        {"cannot hold at the ceiling", MakeLogWithRate(L"Security", 4194240, 102400, day), K, L"", true},
        // 512 KB a day: 30 days need 19,200 KB, more than MaxSize's 8,192.
        {"both short: the larger", MakeLogWithRate(L"System", 4096, 1024, 2 * day), S | K, L"maxsize 19200",
         false},
        {"days short", MakeLogWithRate(L"System", 16384, 1024, 2 * day), K, L"maxsize 19200", false},
        {"size short, days met", MakeLogWithRate(L"System", 4096, 64, 2 * day), S, L"maxsize 8192", false},
        {"size short, rate unknown", MakeLogWithRate(L"System", 4096, 1024, 30), S, L"maxsize 8192", false},
        // At most 2,048 KB, but 7 days need 4,480 KB: the larger wins.
        {"at most against the days", MakeLogWithRate(L"Application", 8192, 1024, 2 * day), S, L"maxsize 4480",
         false},
        // Keys of two sections for one channel: both hold.
        {"two sections", MakeLogWithRate(L"Setup", 4096, 1024, 2 * day), K, L"maxsize 4480", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned differs = 0;
        EXPECT_EQ(ChangesText(baseline, c.log, &differs), c.changes);
        EXPECT_EQ(differs, c.differs);
        BaselineExpectation expected;
        ASSERT_TRUE(baseline.Expect(c.log.name, &expected));
        // cannotHold says that even the largest size falls short of the days asked for.
        EXPECT_EQ(KeepDaysPlan(expected, c.log).cannotHold, c.cannotHold);
    }
}

TEST(BaselineDecision, PlanForEveryChannelOverridesTheFile)
{
    Baseline baseline;
    BaselineError error;
    ASSERT_TRUE(baseline.Parse(L"[Security]\nKeepDays = 90\nEnabled = yes\n", &error));
    // The added plan replaces the file's 90 days with 7 for Security and keeps its Enabled. It
    // also matches any name, such as "Anything/Operational", which then expects only KeepDays.
    ASSERT_TRUE(baseline.AddKeepDaysForAll(7));
    BaselineExpectation expected;
    ASSERT_TRUE(baseline.Expect(L"Security", &expected));
    EXPECT_EQ(expected.keepDays, 7);
    EXPECT_EQ(expected.set, kBaselineEnabled | kBaselineKeepDays);
    ASSERT_TRUE(baseline.Expect(L"Anything/Operational", &expected));
    EXPECT_EQ(expected.set, static_cast<unsigned>(kBaselineKeepDays));
    // A pattern requires no channel.
    StringList names;
    StringList missing;
    names.Add(L"Security");
    // Only exactly named sections require a channel, so Security being present leaves nothing
    // missing.
    baseline.MissingChannels(names, &missing);
    EXPECT_EQ(missing.Count(), 0);
    Baseline none;
    // An empty baseline keeps no days.
    EXPECT_FALSE(none.KeepsDays());
}

TEST(BaselineDecision, MissingRequiredChannels)
{
    Baseline baseline;
    BaselineError error;
    // Exact names are required; the Microsoft-* and Nothing-* patterns are not. "setup" repeats
    // Setup and is reported once, and names match without regard to case.
    ASSERT_TRUE(baseline.Parse(L"[Application]\nEnabled=yes\n[Microsoft-*]\nEnabled=yes\n[Setup]\nEnabled=yes\n"
                               L"[Nothing-*]\nEnabled=no\n[setup]\nMaxSize=1024\n[Security]\nEnabled=yes\n",
                               &error));
    struct {
        std::initializer_list<const wchar_t*> channels;
        const wchar_t* missing;
    } const cases[] = {
        {{L"Application", L"Setup", L"Security"}, L""},
        {{L"APPLICATION", L"setup", L"security", L"Other"}, L""},
        {{L"Application"}, L"Setup,Security"},
        {{}, L"Application,Setup,Security"},
    };
    for (const auto& c : cases) {
        StringList names;
        for (const wchar_t* name : c.channels)
            names.Add(name);
        StringList missing;
        baseline.MissingChannels(names, &missing);
        std::wstring text;
        // Missing names are joined with commas in the file's order.
        for (int i = 0; i < missing.Count(); ++i)
            text += (i ? L"," : L"") + std::wstring(missing.Get(i));
        EXPECT_EQ(text, c.missing);
    }
}

TEST(SaveBaseline, ReadBackMeetsTheChannels)
{
    TestFolder dir(L"baseline");
    // Retention and auto-backup give the saved mode: 0/0 overwrite (r=0), 1/1 archive (r=1), 1/0
    // keep (r=2). Auto-backup without retention gets no Retention key. Access is saved only when
    // not empty.
    ChannelState states[] = {
        {L"Application", 1, 20480, 0, 0, L"O:BAG:SYD:(A;;0x7;;;BA)"},
        {L"Microsoft-Windows-AppLocker/EXE and DLL", 0, 1028, 1, 1, L""},
        {L"Odd", 1, 1024, 1, 0, L""},
        {L"Odder", 1, 1024, 0, 1, L""},  // auto-backup without retention: no mode
    };
    ChannelRecord records[4];
    const ChannelRecord* pointers[4];
    for (int i = 0; i < 4; ++i) {
        records[i] = MakeChannel(states[i]);
        pointers[i] = &records[i];
    }
    // 512 bytes more still gives 1024 whole KB, so the saved size is unchanged.
    records[2].maxSize += 512;  // less than a KB more: the same size in KB
    const std::wstring path = dir.File(L"saved.ini");
    // SaveBaseline returns 0 on success.
    ASSERT_EQ(SaveBaseline(path.c_str(), pointers, 4), 0u);
    Baseline baseline;
    BaselineError error;
    ASSERT_TRUE(baseline.Load(path.c_str(), &error)) << error.line;
    // Every section is saved as an exact name with Enabled and MaxSize. The 1028 KB written comes
    // back kept as 1088.
    EXPECT_EQ(Rules(baseline),
              L"Application! e=yes s=20480 r=0 a=O:BAG:SYD:(A;;0x7;;;BA)\n"
              L"Microsoft-Windows-AppLocker/EXE and DLL! e=no s=1088(1028) r=1\n"
              L"Odd! e=yes s=1024 r=2\n"
              L"Odder! e=yes s=1024\n");
    // Each record meets the baseline saved from it, with no differences.
    for (const ChannelRecord& record : records) {
        BaselineExpectation expected;
        ASSERT_TRUE(baseline.Expect(record.name, &expected));
        EXPECT_EQ(BaselineDifferences(expected, record), 0u) << record.name;
    }
    // The saved file begins with the UTF-8 byte-order mark.
    EXPECT_EQ(ReadFileBytes(path).substr(0, 3), "\xef\xbb\xbf");
}

}  // namespace
