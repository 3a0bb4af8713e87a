// The check of translated printf formats against the built-in ones.
#include "util/format_conversions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FormatConversions, SameArgumentsInTheSameOrder)
{
    struct Case {
        const wchar_t* builtIn;
        const wchar_t* translated;
        bool same;
    };
    // Conversions must match in number, order and argument type. Flags, width and precision may
    // differ ("%-8.3d"), and %d, %i and %u count as one kind. "%%" is a literal, so "%%d" has no
    // conversion at all, and a trailing lone "%" is rejected. "%n", positional "%1$d", "*" widths
    // and unknown letters are refused. "%I64d" differs in size from "%d" but matches "%lld". "%ls"
    // and "%ws" match "%s", while the narrow "%S" and "%hs" do not.
    const Case cases[] = {
        {L"%d item(s)", L"%d Elemente", true},
        {L"%d item(s)", L"%i Elemente", true},
        {L"%d item(s)", L"%-8.3d", true},
        {L"%d item(s)", L"%u", true},
        {L"%d item(s)", L"%s", false},
        {L"%d item(s)", L"", false},
        {L"%d item(s)", L"%d %d", false},
        {L"%d item(s)", L"%%d", false},
        {L"%d item(s)", L"%d %%", true},
        {L"%d item(s)", L"%n", false},
        {L"%d item(s)", L"%d%", false},
        {L"%d item(s)", L"%1$d", false},
        {L"%d item(s)", L"%q", false},
        {L"%d item(s)", L"%*d", false},
        {L"%d item(s)", L"%I64d", false},
        {L"%s KB", L"%ls KB", true},
        {L"%s KB", L"%ws KB", true},
        {L"%s KB", L"%S KB", false},
        {L"%s KB", L"%hs KB", false},
        {L"%s: %d of %I64d", L"%s: %i von %I64u", true},
        {L"%s: %d of %I64d", L"%s: %I64d von %d", false},
        {L"%s: %d of %I64d", L"%s: %d von %lld", true},
        {L"%2.2X", L"%02X", true},
        {L"%f", L"%e", true},
        {L"%f", L"%d", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameFormatConversions(c.builtIn, c.translated), c.same)
            << testing::PrintToString(std::wstring(c.builtIn)) << " vs "
            << testing::PrintToString(std::wstring(c.translated));
    }
}

}  // namespace
