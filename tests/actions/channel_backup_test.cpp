// The names and paths of Back Up and Clear's backups, the folders it takes,
// and the message naming the channels that failed. No window, no service.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "channels/channel_backup.h"

namespace {

// Fills only the date and time fields. Weekday and milliseconds stay 0, and the expected names
// below do not show them.
SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    SYSTEMTIME t = {};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    return t;
}

TEST(BackupNamePart, SlashBecomesPercentFourOtherForbiddenCharactersUnderscore)
{
    struct {
        const wchar_t* channel;
        const wchar_t* part;
    } const cases[] = {
        {L"Application", L"Application"},
        {L"Microsoft-Windows-Kernel-PnP/Configuration", L"Microsoft-Windows-Kernel-PnP%4Configuration"},
        {L"A/B/C", L"A%4B%4C"},
        {L"back\\slash", L"back_slash"},
        {L"c:olon*star?query\"quote", L"c_olon_star_query_quote"},
        {L"<angle>|pipe", L"_angle__pipe"},
        {L"tab\there\x01", L"tab_here_"},
        {L"spaces and.dots. %4 #&()", L"spaces and.dots. %4 #&()"},
        {L"\x00e9v\x00e9nements/Journal", L"\x00e9v\x00e9nements%4Journal"},
        {L"", L""},
    };
    // '/' becomes "%4". Backslash, colon, star, question mark, quote, angle brackets, pipe and
    // control characters become '_'. Spaces, dots, '#', '&', parentheses, accented letters and a
    // literal "%4" stay as they are.
    for (const auto& c : cases) {
        wchar_t out[128];
        EXPECT_TRUE(BackupNamePart(c.channel, out, 128));
        EXPECT_STREQ(out, c.part);
    }
}

TEST(BackupNamePart, TooSmallABufferIsReportedAndStaysTerminated)
{
    struct {
        const wchar_t* channel;
        int size;
        bool fits;
        const wchar_t* part;
    } const cases[] = {
        {L"abc", 4, true, L"abc"},
        {L"abc", 3, false, L"ab"},
        {L"a/b", 3, false, L"a"},  // "%4" is never split
        {L"a/b", 4, false, L"a%4"},
        {L"a/b", 5, true, L"a%4b"},
        {L"x", 1, false, L""},
    };
    for (const auto& c : cases) {
        wchar_t out[16];
        // Filling with '#' first shows that the function writes the terminator itself. The size
        // counts the terminator, so "abc" needs 4.
        wmemset(out, L'#', 16);
        EXPECT_EQ(BackupNamePart(c.channel, out, c.size), c.fits) << c.size;
        EXPECT_STREQ(out, c.part) << c.size;
    }
}

TEST(BuildBackupPath, FolderNameAndTimeStamp)
{
    struct {
        const wchar_t* folder;
        const wchar_t* channel;
        SYSTEMTIME time;
        const wchar_t* path;
    } const cases[] = {
        {L"C:\\Backups", L"Security", Time(2024, 3, 9, 7, 5, 1), L"C:\\Backups\\Security_20240309-070501.evtx"},
        {L"C:\\", L"A/B", Time(1999, 12, 31, 23, 59, 59), L"C:\\A%4B_19991231-235959.evtx"},
        {L"\\\\server\\share\\logs\\", L"x:y", Time(2030, 1, 1, 0, 0, 0),
         L"\\\\server\\share\\logs\\x_y_20300101-000000.evtx"},
    };
    for (const auto& c : cases) {
        wchar_t out[kBackupPathChars];
        // A backslash is added between folder and name unless the folder already ends in one, as
        // "C:\" shows.
        EXPECT_TRUE(BuildBackupPath(c.folder, c.channel, c.time, out, kBackupPathChars));
        EXPECT_STREQ(out, c.path);
    }
}

TEST(BuildBackupPath, TheLongestFolderAndChannelNameFit)
{
    // The folder has 259 characters, and the 254 slashes each become "%4", giving 508. The 21 is
    // "_", eight date digits, "-", six time digits and ".evtx".
    const std::wstring folder = L"C:\\" + std::wstring(MAX_PATH - 4, L'f');
    const std::wstring channel(254, L'/');
    wchar_t out[kBackupPathChars];
    ASSERT_TRUE(BuildBackupPath(folder.c_str(), channel.c_str(), Time(2024, 1, 2, 3, 4, 5), out, kBackupPathChars));
    EXPECT_EQ(wcslen(out), folder.size() + 1 + 508 + 21);
    // A path that would be cut is refused rather than shortened.
    EXPECT_FALSE(BuildBackupPath(folder.c_str(), channel.c_str(), Time(2024, 1, 2, 3, 4, 5), out, 400));
    // On refusal the output is left empty.
    EXPECT_STREQ(out, L"");
}

TEST(BackupFolder, OnlyAbsoluteFoldersAfterTrimming)
{
    struct {
        const wchar_t* typed;
        const wchar_t* trimmed;
        bool usable;
    } const cases[] = {
        {L"C:\\Backups", L"C:\\Backups", true},
        {L"  d:\\  ", L"d:\\", true},
        {L"\\\\server\\share", L"\\\\server\\share", true},
        {L"\\\\server\\share\\sub", L"\\\\server\\share\\sub", true},
        {L"", L"", false},
        {L"   ", L"", false},
        {L"backups", L"backups", false},
        {L"C:backups", L"C:backups", false},
        {L"\\Backups", L"\\Backups", false},
        {L"\\\\server", L"\\\\server", false},
        {L"\\\\server\\", L"\\\\server\\", false},
        {L"\\\\\\share", L"\\\\\\share", false},
        {L"1:\\x", L"1:\\x", false},
    };
    for (const auto& c : cases) {
        wchar_t folder[MAX_PATH];
        // TrimBackupFolder trims the buffer in place.
        wcscpy(folder, c.typed);
        TrimBackupFolder(folder);
        EXPECT_STREQ(folder, c.trimmed);
        // Usable means a drive letter followed by a backslash, or \\server\share with both parts
        // named. Relative, drive-relative, root-relative and server-only paths are not usable.
        EXPECT_EQ(IsUsableBackupFolder(folder), c.usable) << testing::PrintToString(std::wstring(c.typed));
    }
}

TEST(BackupFailures, OneLinePerChannelWithItsErrorText)
{
    BackupFailures failures;
    failures.Add(L"Alpha/Admin", ERROR_ALREADY_EXISTS);
    failures.Add(L"Bravo", ERROR_PATH_NOT_FOUND);
    failures.Add(L"Charlie", 0x7FFF0001);  // a code without a system text
    EXPECT_EQ(failures.Count(), 3);
    StringBuffer message;
    failures.Format(L"Heading:", &message);
    // 0x7FFF0001 prints as 2147418113 in decimal, after the same "Error N: " lead that system
    // codes get.
    const std::wstring text = message.Value();
    // The heading is followed by a blank line, the lines keep the order of Add, and the text ends
    // with \r\n.
    EXPECT_EQ(text.find(L"Heading:\r\n\r\nAlpha/Admin: Error 183: "), 0u);
    const size_t bravo = text.find(L"\nBravo: Error 3: ");
    const size_t charlie = text.find(L"\nCharlie: Error 2147418113: ");
    EXPECT_NE(bravo, std::wstring::npos);
    EXPECT_NE(charlie, std::wstring::npos);
    EXPECT_LT(bravo, charlie);
    EXPECT_EQ(text.substr(text.size() - 2), L"\r\n");
}

}  // namespace
