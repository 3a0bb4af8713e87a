// The changes of the command line for scripts: their values, what their
// patterns take and the output line, without the service.
#include <gtest/gtest.h>

#include <string>

#include "channels/channel_changes.h"
#include "util/errors.h"

namespace {

// Each row hands ParseChannelChange one kind with its value and a fixed second entry. Rows with ok
// false stop after the parse result, so their later fields stay zero.
TEST(ParseChannelChange, ValuesTable)
{
    using K = ChangeKind;
    struct {
        ChangeKind kind;
        const wchar_t* value;  // the pattern follows it (or is it, for a change without a value)
        bool ok;
        ChannelAction action;
        uint64_t maxSize;
        bool backUpFirst;
        const wchar_t* described;  // DescribeChange without a backup path
    } const cases[] = {
        {K::Enable, L"App*", true, ChannelAction::Enable, 0, false, L"enable"},
        {K::Disable, L"App*", true, ChannelAction::Disable, 0, false, L"disable"},
        {K::Clear, L"App*", true, ChannelAction::Clear, 0, false, L"clear"},
        {K::MaxSize, L"4096", true, ChannelAction::SetMaxSize, 4194304, false, L"maxsize 4096"},
        // From 1,024 KB, rounded up to 64 KB as Windows keeps sizes; the line shows the size set.
        {K::MaxSize, L"1024", true, ChannelAction::SetMaxSize, 1048576, false, L"maxsize 1024"},
        {K::MaxSize, L"1025", true, ChannelAction::SetMaxSize, 1088 * 1024, false, L"maxsize 1088"},
        {K::MaxSize, L"1028", true, ChannelAction::SetMaxSize, 1088 * 1024, false, L"maxsize 1088"},
        {K::MaxSize, L"20000", true, ChannelAction::SetMaxSize, 20032 * 1024, false, L"maxsize 20032"},
        {K::MaxSize, L"1023", false},
        {K::MaxSize, L"64", false},
        {K::MaxSize, L"0", false},
        {K::MaxSize, L"2147483584", true, ChannelAction::SetMaxSize, 2147483584ull * 1024, false, L"maxsize 2147483584"},
        {K::MaxSize, L"2147483647", true, ChannelAction::SetMaxSize, 2147483584ull * 1024, false, L"maxsize 2147483584"},
        {K::MaxSize, L"2147483648", false},
        {K::MaxSize, L"-1", false},
        {K::MaxSize, L"1e3", false},
        {K::MaxSize, L"", false},
        {K::Retention, L"overwrite", true, ChannelAction::OverwriteAsNeeded, 0, false, L"retention overwrite"},
        {K::Retention, L"Archive", true, ChannelAction::ArchiveWhenFull, 0, false, L"retention archive"},
        {K::Retention, L"KEEP", true, ChannelAction::DoNotOverwrite, 0, false, L"retention keep"},
        {K::Retention, L"forever", false},
        {K::BackupClear, L" C:\\Backups ", true, ChannelAction::Clear, 0, true, L"backupclear"},
        {K::BackupClear, L"\\\\server\\share", true, ChannelAction::Clear, 0, true, L"backupclear"},
        {K::BackupClear, L"Backups", false},
        {K::BackupClear, L"\\\\server", false},
        {K::Access, L"O:BAG:SYD:(A;;0x7;;;BA)", true, ChannelAction::Enable, 0, false, L"access O:BAG:SYD:(A;;0x7;;;BA)"},
        {K::Access, L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.value)));
        // For a kind without a value, values[0] is already the pattern and the second entry goes
        // unread. The check on the pattern below depends on this.
        const int valueCount = ChangeValueCount(c.kind);
        const wchar_t* values[2] = {c.value, L"Pattern"};
        ChannelChange change;
        // ASSERT_EQ ends the whole test at the first row whose parse result differs, so later rows
        // are not reached.
        ASSERT_EQ(ParseChannelChange(c.kind, values, &change), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(change.action, c.action);
        // maxSize is in bytes and rounded up to 64 KB steps. 1025 KB becomes 1024 + 64 = 1088 KB,
        // and 20000 KB is 312.5 steps, so 313 * 64 = 20032 KB. 2147483647 is held at the top step
        // 2147483584, not rounded past it. 2147483648, anything under 1024, and text that is not
        // plain digits ("-1", "1e3", "") are refused.
        EXPECT_EQ(change.maxSize, c.maxSize);
        // Only backupclear sets backUpFirst, with the Clear action. Its folder must be absolute: "
        // C:\\Backups " passes with its spaces and so does a UNC share. A relative "Backups" or a
        // bare "\\\\server" without a share is refused.
        EXPECT_EQ(change.backUpFirst, c.backUpFirst);
        // Retention words match in any case ("Archive", "KEEP") yet are described in lowercase. An
        // access change reports the Enable action.
        EXPECT_STREQ(change.pattern, valueCount == 0 ? c.value : L"Pattern");
        StringBuffer text;
        // With an empty backup path the description is the bare word. For maxsize it shows the
        // rounded kilobytes, so a typed 1028 reads "maxsize 1088".
        DescribeChange(change, L"", &text);
        EXPECT_STREQ(text.Value(), c.described);
    }
}

TEST(ChannelChange, WhatWindowsRefusesToChange)
{
    // direct marks the channels the table treats apart: archiving is refused only for the direct
    // one, while Security may archive.
    struct {
        ChannelAction action;
        const wchar_t* channel;
        bool direct;
        const wchar_t* refusal;  // null: allowed
    } const cases[] = {
        {ChannelAction::Disable, L"System", false, L"cannot be disabled"},
        {ChannelAction::Disable, L"application", false, L"cannot be disabled"},
        {ChannelAction::Disable, L"SECURITY", false, L"cannot be disabled"},
        {ChannelAction::Enable, L"Security", false, L"always enabled"},
        {ChannelAction::Disable, L"Setup", false, nullptr},
        {ChannelAction::Disable, L"System/Operational", false, nullptr},
        {ChannelAction::Disable, L"Microsoft-Windows-Kernel/Analytic", true, nullptr},
        {ChannelAction::SetMaxSize, L"System", false, nullptr},
        {ChannelAction::Clear, L"Security", false, nullptr},
        {ChannelAction::ArchiveWhenFull, L"Microsoft-Windows-Kernel/Analytic", true, L"cannot archive"},
        {ChannelAction::ArchiveWhenFull, L"Security", false, nullptr},
        {ChannelAction::DoNotOverwrite, L"Microsoft-Windows-Kernel/Debug", true, nullptr},
        {ChannelAction::OverwriteAsNeeded, L"Microsoft-Windows-Kernel/Debug", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.channel)));
        // Disable is refused for "System", "application" and "SECURITY", so the name match ignores
        // case. "System/Operational" passes, so only the whole name counts.
        const wchar_t* refusal = ActionRefusal(c.action, c.channel, c.direct);
        if (c.refusal)
            EXPECT_STREQ(refusal, c.refusal);
        else
            EXPECT_EQ(refusal, nullptr);
    }
    // An access or a backup is never refused here.
    const wchar_t* access[2] = {L"O:BAG:SYD:(A;;0x7;;;BA)", L"System"};
    // One ChannelChange is reused. The second parse overwrites it, so the Disable check sees only
    // the new action and pattern.
    ChannelChange change;
    ASSERT_TRUE(ParseChannelChange(ChangeKind::Access, access, &change));
    EXPECT_EQ(ChangeRefusal(change, L"System", false), nullptr);
    const wchar_t* disable[1] = {L"Sys*"};
    ASSERT_TRUE(ParseChannelChange(ChangeKind::Disable, disable, &change));
    // The refusal ignores the pattern: "Sys*" still gets the message for the System channel it is
    // asked about.
    EXPECT_STREQ(ChangeRefusal(change, L"System", false), L"cannot be disabled");
    EXPECT_FALSE(PatternIsExactName(change.pattern));
    EXPECT_TRUE(PatternIsExactName(L"System"));
    // A single ? is enough to make a pattern more than an exact name.
    EXPECT_FALSE(PatternIsExactName(L"Syste?"));
}

TEST(ChannelChange, BackupPathAndOutputLine)
{
    // Spaces around the folder and a trailing backslash test how the folder is stored.
    const wchar_t* values[2] = {L" C:\\Backups\\ ", L"*"};
    ChannelChange change;
    ASSERT_TRUE(ParseChannelChange(ChangeKind::BackupClear, values, &change));
    // The spaces are trimmed but the trailing backslash stays, and the built path still has a
    // single separator.
    EXPECT_STREQ(change.folder, L"C:\\Backups\\");
    // "*" also matches a channel name that contains a slash.
    EXPECT_TRUE(ChangeMatches(change, L"Microsoft-Windows-DNS/Operational"));
    // SYSTEMTIME runs year, month, day of week, day, hour, minute, second, milliseconds. The day
    // of week never shows in the file name.
    const SYSTEMTIME time = {2026, 12, 1, 14, 3, 4, 5, 0};
    wchar_t path[kBackupPathChars];
    ChangeBackupPath(change, L"Microsoft-Windows-DNS/Operational", time, path);
    // The file name is the channel name with its / written as %4, an underscore, then the date as
    // yyyyMMdd and the time as HHmmss. Every part is zero-padded, so hour 3 becomes 03.
    EXPECT_STREQ(path, L"C:\\Backups\\Microsoft-Windows-DNS%4Operational_20261214-030405.evtx");
    StringBuffer text;
    // With a path, the description is the word backupclear followed by that full path.
    DescribeChange(change, path, &text);
    StringBuffer line;
    // FormatChangeLine joins computer, channel, description and result with tabs and adds no tab
    // at the end.
    FormatChangeLine(L"SRV1", L"Microsoft-Windows-DNS/Operational", text.Value(), L"ok", &line);
    EXPECT_STREQ(line.Value(), L"SRV1\tMicrosoft-Windows-DNS/Operational\t"
                               L"backupclear C:\\Backups\\Microsoft-Windows-DNS%4Operational_20261214-030405.evtx\tok");
}

TEST(ChangeDoneResult, EventsDeletedOnlyWhenADisabledAnalyticOrDebugChannelIsEnabled)
{
    using K = ChangeKind;
    // The type numbers follow the labels in each row's text: 0 admin, 1 operational, 2 analytic, 3
    // debug. Only an Enable of a channel read as disabled with type 2 or 3 reports deleted events.
    struct {
        const char* what;
        ChangeKind kind;
        const wchar_t* value;  // before the pattern
        uint32_t type;         // the channel before the change
        bool enabled;
        bool read;             // whether it could be read at all
        const wchar_t* result;
    } const cases[] = {
        {"enable, disabled analytic", K::Enable, L"", 2, false, true, L"ok, events deleted"},
        {"enable, disabled debug", K::Enable, L"", 3, false, true, L"ok, events deleted"},
        {"enable, enabled analytic", K::Enable, L"", 2, true, true, L"ok"},
        {"enable, disabled operational", K::Enable, L"", 1, false, true, L"ok"},
        {"enable, disabled admin", K::Enable, L"", 0, false, true, L"ok"},
        {"enable, not read", K::Enable, L"", 3, false, false, L"ok"},
        {"disable, disabled debug", K::Disable, L"", 3, false, true, L"ok"},
        {"access, disabled debug", K::Access, L"O:BAG:SYD:(A;;0x7;;;BA)", 3, false, true, L"ok"},
        {"maxsize, disabled debug", K::MaxSize, L"2048", 3, false, true, L"ok"},
        {"backupclear, disabled debug", K::BackupClear, L"C:\\Backups", 3, false, true, L"ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const wchar_t* values[2] = {c.value, L"Pattern"};
        // Kinds without a value take the pattern first, so the empty Enable and Disable values
        // never reach the parser.
        if (ChangeValueCount(c.kind) == 0)
            values[0] = L"Pattern";
        ChannelChange change;
        ASSERT_TRUE(ParseChannelChange(c.kind, values, &change));
        ChannelRecord before;
        // InitChannelRecord supplies the defaults, and only configRead, type and enabled are set
        // afterwards.
        InitChannelRecord(&before);
        before.configRead = 1;
        before.channelType = c.type;
        before.enabled = c.enabled ? 1 : 0;
        // A null record stands for a channel that could not be read. It gives plain "ok" even for
        // a disabled debug channel.
        EXPECT_STREQ(ChangeDoneResult(change, c.read ? &before : nullptr), c.result);
    }
}

}  // namespace
