/*
 * Checks how CommandLine splits a wide-character command line into arguments: only spaces
 * separate, double quotes switch whether a space separates, and a backslash is an ordinary
 * character. ParseAll runs Parse, checks that its result equals Count, then copies every argument
 * out through Argument. FindArgument searches the parsed arguments in order with EqualTextNoCase,
 * the way a switch table would. A second Parse replaces everything the first one produced, and
 * Argument answers empty text, never null, for any index outside the list.
 */
#include "app/cli/command_line.h"
#include "util/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One input and the arguments it must yield, in order; an empty vector means no arguments at all.
struct ParseCase {
    const wchar_t* input;
    std::vector<std::wstring> expected;
};

// Index of the first argument equal to text (A-Z case folded), or -1: what
// the parsed arguments look like to a switch table.
int FindArgument(const CommandLine& line, const wchar_t* text)
{
    // A null switch text matches nothing, not even an argument that is empty.
    if (!text)
        return -1;
    for (int i = 0; i < line.Count(); ++i) {
        // The first match wins: "/sort" stands at index 3 and again at 5 in the find test, and 3
        // is returned.
        if (EqualTextNoCase(line.Argument(i), text))
            return i;
    }
    return -1;
}

std::vector<std::wstring> ParseAll(const wchar_t* input)
{
    CommandLine line;
    // The count Parse returns must agree with Count, so callers can use either.
    const int count = line.Parse(input);
    EXPECT_EQ(count, line.Count());
    std::vector<std::wstring> result;
    for (int i = 0; i < line.Count(); ++i)
        result.push_back(line.Argument(i));
    return result;
}

TEST(CommandLineParse, QuotingTable)
{
    // Worked example for the quote rule: in a"b c"d e the opening quote after a makes the next
    // space part of the argument, the closing quote after c turns that off, and the unquoted space
    // before e ends it, giving "ab cd" and "e".
    const ParseCase cases[] = {
        {L"", {}},
        {L" ", {}},
        {L"   ", {}},
        {L"a", {L"a"}},
        {L"/stext out.txt", {L"/stext", L"out.txt"}},
        {L"  a   b  ", {L"a", L"b"}},
        // Only spaces separate.
        {L"a\tb", {L"a\tb"}},
        {L"\"a b\"", {L"a b"}},
        {L"\"C:\\My Files\\out.txt\" /nosort", {L"C:\\My Files\\out.txt", L"/nosort"}},
        // A quoted empty argument counts wherever it stands, the end included.
        {L"/stext \"\" /nosort", {L"/stext", L"", L"/nosort"}},
        {L"/stext \"\"", {L"/stext", L""}},
        {L"/stext \"\" ", {L"/stext", L""}},
        {L"\"\"", {L""}},
        {L"\"\" ", {L""}},
        {L"\"\"  \"\" x", {L"", L"", L"x"}},
        // Leading spaces inside quotes are dropped, inner and trailing kept.
        {L"\"  a b \"", {L"a b "}},
        {L"\"   \" x", {L"", L"x"}},
        {L"\"   \"", {L""}},
        {L"x\" y\"", {L"x y"}},
        // Quotes anywhere in an argument only switch the meaning of spaces.
        {L"a\"b c\"d e", {L"ab cd", L"e"}},
        {L"\"a\"b", {L"ab"}},
        {L"ab\"\"cd", {L"abcd"}},
        {L"a\"\" b", {L"a", L"b"}},
        {L"\"a\"\"b c\"", {L"ab c"}},
        // An unclosed quote runs to the end.
        {L"\"a b", {L"a b"}},
        {L"x \"", {L"x", L""}},
        {L"x \" ", {L"x", L""}},
        {L"x \"  y", {L"x", L"y"}},
        // No escaping: a backslash is an ordinary character.
        {L"a\\\"b c\"", {L"a\\b c"}},
        {L"\xE9t\xE9 \x4E2D", {L"\xE9t\xE9", L"\x4E2D"}},
    };
    // The input is printed with each failure so the failing row of the table can be found.
    for (const ParseCase& c : cases)
        EXPECT_EQ(ParseAll(c.input), c.expected) << "input: [" << testing::PrintToString(std::wstring(c.input)) << "]";
}

TEST(CommandLineParse, NullTextGivesNoArguments)
{
    CommandLine line;
    // Null text is treated as an empty line: zero arguments, and Count agrees.
    EXPECT_EQ(line.Parse(nullptr), 0);
    EXPECT_EQ(line.Count(), 0);
}

TEST(CommandLineParse, ReparseReplacesArguments)
{
    CommandLine line;
    ASSERT_EQ(line.Parse(L"a b c"), 3);
    // After the second Parse only "d" remains: index 1 is now out of range and answers "", and "a"
    // from the first parse is no longer found.
    ASSERT_EQ(line.Parse(L"d"), 1);
    EXPECT_STREQ(line.Argument(0), L"d");
    EXPECT_STREQ(line.Argument(1), L"");
    EXPECT_EQ(FindArgument(line, L"a"), -1);
}

TEST(CommandLineParse, LongArgumentIsKeptWhole)
{
    // A 5000-character quoted argument must come back whole, so no fixed per-argument length may
    // cut it.
    std::wstring name(5000, L'x');
    std::wstring input = L"/stext \"" + name + L"\"";
    CommandLine line;
    ASSERT_EQ(line.Parse(input.c_str()), 2);
    EXPECT_EQ(std::wstring(line.Argument(1)), name);
}

TEST(CommandLineFind, WholeArgumentAsciiCaseInsensitive)
{
    CommandLine line;
    // Indexes of the parsed arguments: 0 /STEXT, 1 out.txt, 2 /NoSort, 3 /sort, 4 ~Name, 5 /sort,
    // 6 Size, 7 the non-ASCII word.
    line.Parse(L"/STEXT out.txt /NoSort /sort ~Name /sort Size \xC9T\xC9");
    struct FindCase {
        const wchar_t* switchText;
        int expected;
    };
    // "/s" and "/stextx" show that only whole arguments match, never prefixes; "" finds nothing
    // because no argument here is empty; the lowercase non-ASCII text is not found because folding
    // covers only A-Z.
    const FindCase cases[] = {
        {L"/stext", 0},       {L"/StExT", 0},      {L"/nosort", 2},
        {L"/sort", 3},        {L"~name", 4},       {L"/s", -1},
        {L"/stextx", -1},     {L"out", -1},        {L"", -1},
        {L"/stab", -1},       {L"\xC9T\xC9", 7},   {L"\xE9t\xE9", -1},
    };
    for (const FindCase& c : cases)
        EXPECT_EQ(FindArgument(line, c.switchText), c.expected) << testing::PrintToString(std::wstring(c.switchText));
    EXPECT_EQ(FindArgument(line, nullptr), -1);
}

TEST(CommandLineFind, EmptyArgumentIsFoundByEmptyText)
{
    CommandLine line;
    line.Parse(L"/stext \"\" /nosort");
    // A quoted empty argument is a real argument, so empty text finds it at index 1.
    EXPECT_EQ(FindArgument(line, L""), 1);
}

TEST(CommandLineArgument, OutOfRangeIsEmptyText)
{
    CommandLine line;
    // Before any Parse, and for -1 or any index at or past Count, Argument answers "" rather than
    // null, so callers can compare its result without a check.
    EXPECT_STREQ(line.Argument(0), L"");
    line.Parse(L"one two");
    EXPECT_STREQ(line.Argument(-1), L"");
    EXPECT_STREQ(line.Argument(0), L"one");
    EXPECT_STREQ(line.Argument(1), L"two");
    EXPECT_STREQ(line.Argument(2), L"");
    EXPECT_STREQ(line.Argument(1000), L"");
}

} // namespace
