// The status line of a run over several computers: what reaches the console,
// step by step, for one run with its clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cli/progress_line.h"

namespace {

class RecordingConsole : public ProgressConsole {
public:
    void Write(const wchar_t* text, int length) override { writes.emplace_back(text, static_cast<size_t>(length)); }
    std::vector<std::wstring> writes;
};

TEST(ProgressLine, RewrittenInPlaceAtMostFiveTimesASecond)
{
    const struct {
        DWORD tick;
        int done, total, failed;  // done < 0: Clear
        std::wstring written;     // empty: nothing
    } steps[] = {
        {1000, 0, 12, 0, L"\r" L"Read 0 of 12 computers, 0 failed"},
        {1050, 1, 12, 0, L""},  // 50 ms later: not yet
        {1199, 2, 12, 1, L""},
        {1200, 2, 12, 1, L"\r" L"Read 2 of 12 computers, 1 failed"},
        {1500, 2, 12, 1, L""},  // the same text is not written again
        {1600, 9, 12, 1, L"\r" L"Read 9 of 12 computers, 1 failed"},
        {1900, 10, 12, 1, L"\r" L"Read 10 of 12 computers, 1 failed"},
        // A shorter text blanks what the longer one left.
        {2100, 9, 9, 0, L"\r" L"Read 9 of 9 computers, 0 failed  "},
        // Cleared before another line is written: blanks, and back to the start.
        {2150, -1, 0, 0, L"\r" + std::wstring(31, L' ') + L"\r"},
        {2160, -1, 0, 0, L""},  // nothing shown, nothing to clear
        {2200, 9, 9, 0, L""},   // with no line shown, still 200 ms after the last rewrite
        {2300, 9, 9, 0, L"\r" L"Read 9 of 9 computers, 0 failed"},
        // The tick wraps after 49.7 days.
        {0xFFFFFFF0, 1, 10, 0, L"\r" L"Read 1 of 10 computers, 0 failed"},
        {0x00000050, 2, 10, 0, L""},
        {0x000000D8, 2, 10, 0, L"\r" L"Read 2 of 10 computers, 0 failed"},
    };
    RecordingConsole console;
    ProgressLine line(&console);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tick);
        console.writes.clear();
        if (step.done < 0)
            line.Clear();
        else
            line.Show(step.done, step.total, step.failed, step.tick);
        if (!step.written.empty()) {
            ASSERT_EQ(console.writes.size(), 1u);
            EXPECT_EQ(console.writes[0], step.written);
        } else {
            EXPECT_TRUE(console.writes.empty()) << testing::PrintToString(console.writes);
        }
    }
}

TEST(ProgressLine, ClearedAtTheEndAndSilentWithoutAConsole)
{
    RecordingConsole console;
    {
        ProgressLine line(&console);
        line.Show(1, 2, 0, 5000);
    }
    ASSERT_EQ(console.writes.size(), 2u);
    EXPECT_EQ(console.writes[1], L"\r" + std::wstring(console.writes[0].size() - 1, L' ') + L"\r");

    ProgressLine none(nullptr);
    none.Show(1, 2, 0, 5000);
    none.Clear();
}

}  // namespace
