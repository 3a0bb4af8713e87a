// The changes of the command line for scripts: their values, what their
// patterns take and the output line, without the service.
#include <gtest/gtest.h>

#include <string>

#include "channels/channel_changes.h"
#include "util/errors.h"

namespace {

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
        {K::MaxSize, L"0", true, ChannelAction::SetMaxSize, 0, false, L"maxsize 0"},
        {K::MaxSize, L"2147483647", true, ChannelAction::SetMaxSize, 2147483647ull * 1024, false, L"maxsize 2147483647"},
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
        const int valueCount = ChangeValueCount(c.kind);
        const wchar_t* values[2] = {c.value, L"Pattern"};
        ChannelChange change;
        ASSERT_EQ(ParseChannelChange(c.kind, values, &change), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(change.action, c.action);
        EXPECT_EQ(change.maxSize, c.maxSize);
        EXPECT_EQ(change.backUpFirst, c.backUpFirst);
        EXPECT_STREQ(change.pattern, valueCount == 0 ? c.value : L"Pattern");
        StringBuffer text;
        DescribeChange(change, L"", &text);
        EXPECT_STREQ(text.Value(), c.described);
    }
}

TEST(ChannelChange, BackupPathAndOutputLine)
{
    const wchar_t* values[2] = {L" C:\\Backups\\ ", L"*"};
    ChannelChange change;
    ASSERT_TRUE(ParseChannelChange(ChangeKind::BackupClear, values, &change));
    EXPECT_STREQ(change.folder, L"C:\\Backups\\");
    EXPECT_TRUE(ChangeMatches(change, L"Microsoft-Windows-DNS/Operational"));
    const SYSTEMTIME time = {2026, 12, 1, 14, 3, 4, 5, 0};
    wchar_t path[kBackupPathChars];
    ChangeBackupPath(change, L"Microsoft-Windows-DNS/Operational", time, path);
    EXPECT_STREQ(path, L"C:\\Backups\\Microsoft-Windows-DNS%4Operational_20261214-030405.evtx");
    StringBuffer text;
    DescribeChange(change, path, &text);
    StringBuffer line;
    FormatChangeLine(L"SRV1", L"Microsoft-Windows-DNS/Operational", text.Value(), L"ok", &line);
    EXPECT_STREQ(line.Value(), L"SRV1\tMicrosoft-Windows-DNS/Operational\t"
                               L"backupclear C:\\Backups\\Microsoft-Windows-DNS%4Operational_20261214-030405.evtx\tok");
}

TEST(FormatErrorOnOneLine, NoLineBreakOrTabLeft)
{
    wchar_t text[kErrorTextChars];
    FormatErrorOnOneLine(ERROR_ACCESS_DENIED, text, kErrorTextChars);
    const std::wstring line(text);
    EXPECT_EQ(line.rfind(L"Error 5: ", 0), 0u) << line;
    EXPECT_EQ(line.find_first_of(L"\r\n\t"), std::wstring::npos);
    EXPECT_NE(line.back(), L' ');
}

TEST(ChangeDoneResult, EventsDeletedOnlyWhenADisabledAnalyticOrDebugChannelIsEnabled)
{
    using K = ChangeKind;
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
        if (ChangeValueCount(c.kind) == 0)
            values[0] = L"Pattern";
        ChannelChange change;
        ASSERT_TRUE(ParseChannelChange(c.kind, values, &change));
        ChannelRecord before;
        InitChannelRecord(&before);
        before.configRead = 1;
        before.channelType = c.type;
        before.enabled = c.enabled ? 1 : 0;
        EXPECT_STREQ(ChangeDoneResult(change, c.read ? &before : nullptr), c.result);
    }
}

}  // namespace
