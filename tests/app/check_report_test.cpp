// A check's verdict and its plugin line, without the service: the state's
// precedence, and a summary cut to the byte limit while the performance
// data stays whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/cli/check_report.h"

namespace {

std::string Utf8(const wchar_t* text)
{
    std::string out;
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    out.resize(bytes > 0 ? bytes - 1 : 0);
    if (bytes > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], bytes, nullptr, nullptr);
    return out;
}

TEST(CheckState, PrecedenceTable)
{
    struct {
        int atRisk, differs, shortOfPlan, failed;
        bool problem;
        CheckState state;
    } const cases[] = {
        {0, 0, 0, 0, false, CheckState::Ok},
        {0, 1, 0, 0, false, CheckState::Warning},
        {0, 0, 1, 0, false, CheckState::Warning},
        {1, 1, 1, 0, false, CheckState::Critical},
        {0, 1, 1, 1, false, CheckState::Unknown},  // an unread computer may hide worse
        {1, 0, 0, 1, false, CheckState::Critical},  // what was read is critical
        {1, 0, 0, 0, true, CheckState::Unknown},   // nothing could be judged
    };
    for (const auto& c : cases) {
        CheckFindings findings;
        for (int i = 0; i < c.atRisk; ++i)
            findings.atRisk.Add(L"DC01 Security");
        for (int i = 0; i < c.differs; ++i)
            findings.differs.Add(L"DC01 System");
        for (int i = 0; i < c.shortOfPlan; ++i)
            findings.shortOfPlan.Add(L"DC01 Application");
        for (int i = 0; i < c.failed; ++i)
            findings.failedComputers.Add(L"DC02");
        findings.problem = c.problem ? L"Missing value after /plan" : nullptr;
        EXPECT_EQ(CheckStateOf(findings), c.state) << c.atRisk << c.differs << c.shortOfPlan << c.failed;
    }
}

TEST(NagiosCheck, ALongSummaryIsCutAtACharacterAndTheDataStays)
{
    CheckFindings findings;
    // Three-byte characters: a cut must not split one.
    std::wstring longProblem;
    for (int i = 0; i < 400; ++i)
        longProblem += L"\x20AC|";
    findings.problem = longProblem.c_str();
    StringBuffer out;
    FormatNagiosCheck(findings, &out);
    const std::string text = Utf8(out.Value());
    const std::string first = text.substr(0, text.find('\n'));
    EXPECT_LE(first.size(), static_cast<size_t>(kCheckFirstLineBytes));
    EXPECT_GT(first.size(), static_cast<size_t>(kCheckFirstLineBytes - 4));
    EXPECT_EQ(first.rfind("TALLOWMERE UNKNOWN - ", 0), 0u);
    // One "|" only: the summary's own became "/".
    EXPECT_EQ(first.find('|'), first.rfind('|'));
    EXPECT_NE(first.find("\xE2\x80\xA6 | 'at_risk'=0;;0;0 "), std::string::npos) << "cut with an ellipsis";
    const std::string last = "'computers_failed'=0;;;0 'shortest_history'=U;;;0";
    EXPECT_EQ(first.substr(first.size() - last.size()), last) << first;
}

}  // namespace
