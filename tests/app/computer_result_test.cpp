// One computer's lines as its turn leaves them, and what a lost line keeps.
#include <gtest/gtest.h>

#include "app/cli/computer_runs.h"

namespace {

using Kind = ComputerResult::LineKind;

TEST(ComputerResult, KeepsTheLinesInOrderWithTheirKinds)
{
    ComputerResult result;
    EXPECT_TRUE(result.AddLine(Kind::Output, L"PC1: A: enable: ok"));
    EXPECT_TRUE(result.AddLine(Kind::Error, L"PC1: Error 5"));
    EXPECT_TRUE(result.AddLine(Kind::NoChannelMatches, L"Nothing*"));
    // The kind given to AddLine is stored unchanged for each line, NoChannelMatches included.
    ASSERT_EQ(result.LineCount(), 3);
    EXPECT_EQ(result.KindAt(0), Kind::Output);
    EXPECT_EQ(result.KindAt(1), Kind::Error);
    EXPECT_EQ(result.KindAt(2), Kind::NoChannelMatches);
    EXPECT_STREQ(result.TextAt(1), L"PC1: Error 5");
    // With no line refused, neither LinesLost nor failed is set.
    EXPECT_FALSE(result.LinesLost());
    EXPECT_FALSE(result.failed);
}

TEST(ComputerResult, ALostLineKeepsTheEarlierLinesAndFailsTheTurn)
{
    ComputerResult result;
    // With a cap of 2, the third AddLine returns false and marks the turn failed. The two lines
    // already kept stay unchanged.
    result.LimitLinesForTest(2);
    EXPECT_TRUE(result.AddLine(Kind::Output, L"first"));
    EXPECT_TRUE(result.AddLine(Kind::Error, L"second"));
    EXPECT_FALSE(result.AddLine(Kind::Output, L"third"));
    EXPECT_TRUE(result.LinesLost());
    EXPECT_TRUE(result.failed);
    ASSERT_EQ(result.LineCount(), 2);
    EXPECT_STREQ(result.TextAt(0), L"first");
    EXPECT_EQ(result.KindAt(0), Kind::Output);
    EXPECT_STREQ(result.TextAt(1), L"second");
    EXPECT_EQ(result.KindAt(1), Kind::Error);
}

TEST(ComputerResult, NoLineIsKeptAfterALostOne)
{
    ComputerResult result;
    result.LimitLinesForTest(1);
    EXPECT_TRUE(result.AddLine(Kind::Output, L"first"));
    EXPECT_FALSE(result.AddLine(Kind::Output, L"lost"));
    // Raising the cap after a loss does not reopen the result: the later add is still refused, and
    // the count stays at 1.
    result.LimitLinesForTest(10);
    EXPECT_FALSE(result.AddLine(Kind::Error, L"after"));
    ASSERT_EQ(result.LineCount(), 1);
    EXPECT_STREQ(result.TextAt(0), L"first");
}

TEST(ComputerResult, FormatsAnErrorWithTheNamedComputerAndChannel)
{
    StringBuffer line;
    FormatComputerError({L"PC1", true, true}, L"Setup", ERROR_ACCESS_DENIED, &line);
    // With these arguments, the line begins with the computer name and the channel, as the first
    // 12 characters show.
    EXPECT_EQ(wcsncmp(line.Value(), L"PC1: Setup: ", 12), 0) << line.Value();
    // With "." and both flags false, the line does not begin with the dot.
    FormatComputerError({L".", false, false}, nullptr, ERROR_ACCESS_DENIED, &line);
    EXPECT_NE(line.Value()[0], L'.') << line.Value();
}

}  // namespace
