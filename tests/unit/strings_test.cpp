/*
 * Checks the string and path helpers: bounded copy, substring search and comparison that fold only
 * A-Z, whole-text wildcard matching, the file-name part of a path, appending a backslash within a
 * size, and this program's own path and folder. Output buffers are mostly filled with '#' first,
 * so writes past the reported end, or missing terminators, show up in the comparisons.
 */
#include "util/paths.h"
#include "util/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CopyBounded, SizesTable)
{
    struct Case {
        const wchar_t* source;
        int size;
        const wchar_t* expected;
    };
    // The size counts the terminator: size 1 gives "", 2 gives "a", 3 gives "ab". A null source
    // copies as an empty string.
    const Case cases[] = {
        {L"abc", 1, L""},   {L"abc", 2, L"a"},     {L"abc", 3, L"ab"},
        {L"abc", 4, L"abc"}, {L"abc", 100, L"abc"}, {L"", 5, L""},
        {nullptr, 5, L""},
    };
    for (const Case& c : cases) {
        wchar_t out[8];
        wmemset(out, L'#', 8);
        // CopyBounded returns its destination.
        EXPECT_EQ(CopyBounded(out, c.source, c.size), out);
        EXPECT_STREQ(out, c.expected) << "size " << c.size;
    }
}

TEST(CopyBounded, NeverWritesPastSize)
{
    wchar_t out[300];
    wmemset(out, L'#', 300);
    const std::wstring source(300, L'x');
    // With size 260, 259 'x' characters and the terminator are written. The next slot must still
    // hold the '#' fill.
    CopyBounded(out, source.c_str(), 260);
    EXPECT_EQ(std::wstring(out), std::wstring(259, L'x'));
    EXPECT_EQ(out[260], L'#');

    wchar_t untouched[2] = {L'#', L'#'};
    // Size 0 writes nothing, not even a terminator.
    CopyBounded(untouched, L"abc", 0);
    EXPECT_EQ(untouched[0], L'#');
}

TEST(FindPart, Table)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* part;
        int exact;
        int noCase;
    };
    // Both functions return the index of the first match or -1. An empty part is found at 0, even
    // in empty text. "aaab" contains "aab" at 1, which needs the search to restart after the
    // partial match at 0.
    const Case cases[] = {
        {L"Microsoft-Windows", L"windows", -1, 10},
        {L"Microsoft-Windows", L"Windows", 10, 10},
        {L"Microsoft-Windows", L"MICROSOFT-WINDOWS", -1, 0},
        {L"Microsoft-Windows", L"Microsoft-Windows-", -1, -1},
        {L"abc", L"", 0, 0},
        {L"", L"", 0, 0},
        {L"", L"a", -1, -1},
        {L"aaab", L"aab", 1, 1},
        {L"abcabc", L"cab", 2, 2},
        {L"abc", L"c", 2, 2},
        {L"abc", L"abcd", -1, -1},
        // Only A-Z fold; other letters compare exactly.
        {L"\xC9T\xC9", L"\xE9t\xE9", -1, -1},
        {L"\xC9T\xC9", L"\xC9t\xC9", -1, 0},
        {L"\x0414\x0430", L"\x0434\x0430", -1, -1},
        // '@' and '[' border A-Z, '`' and '{' border a-z: never folded.
        {L"@[", L"`{", -1, -1},
        {L"x_y", L"X_Y", -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindPart(c.text, c.part), c.exact)
            << testing::PrintToString(std::wstring(c.text)) << " / " << testing::PrintToString(std::wstring(c.part));
        EXPECT_EQ(FindPartNoCase(c.text, c.part), c.noCase)
            << testing::PrintToString(std::wstring(c.text)) << " / " << testing::PrintToString(std::wstring(c.part));
    }
}

TEST(CompareTextNoCase, OrdinalAfterFoldingAsciiLetters)
{
    EXPECT_EQ(CompareTextNoCase(L"Abc", L"aBC"), 0);
    EXPECT_LT(CompareTextNoCase(L"abc", L"abd"), 0);
    EXPECT_GT(CompareTextNoCase(L"abd", L"ABC"), 0);
    EXPECT_LT(CompareTextNoCase(L"ab", L"abc"), 0);
    // A null text compares like an empty one.
    EXPECT_EQ(CompareTextNoCase(nullptr, L""), 0);
    // 'Z' folds to 'z' (0x7A), which sorts after '_' (0x5F).
    EXPECT_GT(CompareTextNoCase(L"Z", L"_"), 0);
    // E-acute in upper and lower case differ, because only A-Z fold.
    EXPECT_NE(CompareTextNoCase(L"\xC9", L"\xE9"), 0);
    EXPECT_TRUE(EqualTextNoCase(L"/NoSort", L"/nosort"));
}

TEST(MatchesWildcardNoCase, Table)
{
    struct Case {
        const wchar_t* pattern;
        const wchar_t* text;
        bool matches;
    };
    // The pattern must cover the whole text. '*' matches any run of characters, including none,
    // and '?' matches exactly one. A null pattern or text behaves as an empty string in these
    // cases.
    const Case cases[] = {
        {L"Application", L"application", true},   // no wildcard: that name only
        {L"Application", L"Application2", false},
        {L"App", L"Application", false},
        {L"Microsoft-*/Operational", L"microsoft-windows-dns/OPERATIONAL", true},
        {L"Microsoft-*/Operational", L"Microsoft-Windows-DNS/Admin", false},
        {L"*", L"", true},
        {L"*", L"Anything/At all", true},
        {L"", L"", true},
        {L"", L"x", false},
        {L"?", L"", false},
        {L"Sys?em", L"SYSTEM", true},
        {L"Sys?em", L"Sysem", false},
        {L"*a*b*c", L"xxaxxbxxbxc", true},  // a later "b" after a false start
        {L"*a*b*c", L"xxaxxcxxb", false},
        {L"**x", L"x", true},
        {L"a*", L"A", true},
        {L"*/Debug", L"Microsoft/Debug/Debug", true},
        {L"\xC9*", L"\xE9t\xE9", false},  // only A-Z fold
        {nullptr, L"", true},
        {L"*", nullptr, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcardNoCase(c.pattern, c.text), c.matches)
            << (c.pattern ? c.pattern : L"(null)") << L" ~ " << (c.text ? c.text : L"(null)");
}

TEST(FileNamePart, Table)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;
    };
    // Both '\\' and '/' end a folder, mixed or not. A path ending in a separator has an empty file
    // name.
    const Case cases[] = {
        {L"C:\\Windows\\System32\\ntdll.dll", L"ntdll.dll"},
        {L"/usr/lib/wine/x.dll", L"x.dll"},
        {L"C:\\a/b\\c/d.exe", L"d.exe"},
        {L"plain.exe", L"plain.exe"},
        {L"C:\\folder\\", L""},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FileNamePart(c.path), c.expected) << testing::PrintToString(std::wstring(c.path));
    const wchar_t* path = L"C:\\x\\y.exe";
    // The result points into the argument: "C:\\x\\" is 5 characters long, so the name starts at
    // offset 5.
    EXPECT_EQ(FileNamePart(path), path + 5);
}

TEST(AppendBackslash, Table)
{
    struct Case {
        const wchar_t* path;
        int size;
        const wchar_t* expected;
        int result;
    };
    // A backslash is added only when one is not already last. A trailing '/' does not count. An
    // empty path stays empty and still succeeds. When there is no room, the result is 0 and the
    // path is left unchanged.
    const Case cases[] = {
        {L"C:\\Temp", 260, L"C:\\Temp\\", 1},
        {L"C:\\Temp\\", 260, L"C:\\Temp\\", 1},
        {L"", 260, L"", 1},
        {L"C:", 260, L"C:\\", 1},
        {L"C:/x", 260, L"C:/x\\", 1},
        // "abc" + '\\' + terminator needs 5 characters.
        {L"abc", 5, L"abc\\", 1},
        {L"abc", 4, L"abc", 0},
    };
    for (const Case& c : cases) {
        wchar_t path[kPathChars];
        // The real buffer is kPathChars long, so a write past the size being tested would show in
        // the result instead of damaging memory.
        CopyBounded(path, c.path, kPathChars);
        EXPECT_EQ(AppendBackslash(path, c.size), c.result) << testing::PrintToString(std::wstring(c.path));
        EXPECT_STREQ(path, c.expected);
    }
}

TEST(ProgramPath, NamesThisExecutableAndItsFolder)
{
    wchar_t path[kPathChars];
    ASSERT_NE(ProgramPath(path), 0);
    // The file name is compared without regard to A-Z case.
    EXPECT_EQ(CompareTextNoCase(FileNamePart(path), L"unit_tests.exe"), 0) << testing::PrintToString(std::wstring(path));

    wchar_t folder[kPathChars];
    ASSERT_NE(ProgramFolder(folder), 0);
    const size_t length = wcslen(folder);
    ASSERT_GT(length, 0u);
    // The folder is returned without a trailing backslash, and the full path is that folder plus
    // '\\' plus the file name.
    EXPECT_NE(folder[length - 1], L'\\');
    EXPECT_EQ(std::wstring(path).compare(0, length + 1, std::wstring(folder) + L"\\"), 0);
    EXPECT_STREQ(path + length + 1, FileNamePart(path));
}

TEST(ProgramPath, TooSmallBufferIsAFailureNotACutPath)
{
    wchar_t path[4];
    wmemset(path, L'#', 4);
    // A buffer too small for the path gives 0 and an empty string, never a shortened path.
    EXPECT_EQ(ProgramPath(path, 4), 0);
    EXPECT_STREQ(path, L"");
}

} // namespace
