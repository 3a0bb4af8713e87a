// The command line read into one request: one table of command lines, each
// with the request it gives or the line that refuses it.
#include <gtest/gtest.h>

#include <string>

#include "app/cli/command_line.h"
#include "app/cli/command_request.h"
#include "app/cli/output_lines.h"
#include "app/cli/switch_table.h"
#include "report/export_output.h"
#include "report/report_model.h"
#include "util/strings.h"

namespace {

const wchar_t* ModeWord(RunMode mode)
{
    switch (mode) {
    case RunMode::Window:
        return L"window";
    case RunMode::LanguageTemplate:
        return L"template";
    case RunMode::EndAtOnce:
        return L"end";
    case RunMode::Help:
        return L"help";
    default:
        return L"script";
    }
}

// The request as one line: the mode, then each field that differs from an
// empty command line's; a refused run gives its error line instead.
std::wstring Describe(const wchar_t* text)
{
    CommandLine commandLine;
    commandLine.Parse(text);
    CommandRequest request;
    const bool wellFormed = ParseCommandRequest(commandLine, &request);
    std::wstring out = ModeWord(request.mode);
    if (!wellFormed) {
        StringBuffer problem;
        DescribeProblem(request, &problem);
        return out + L" error: " + problem.Value();
    }
    if (request.Exports())
        out += L" export=" + std::to_wstring(request.exportFormat) + L":" + request.exportFile;
    for (int i = 0; i < request.sortKeys.Count(); ++i)
        out += std::wstring(L" sort=") + (request.sortKeys.At(i)->descending ? L"~" : L"") +
               request.sortKeys.At(i)->column;
    if (request.noSort)
        out += L" nosort";
    if (request.columns)
        out += std::wstring(L" columns=") + request.columns;
    if (request.encoding >= 0)
        out += L" encoding=" + std::to_wstring(request.encoding);
    for (int i = 0; i < request.computers.Count(); ++i)
        out += std::wstring(L" computer=") + request.computers.Get(i);
    if (request.user)
        out += std::wstring(L" user=") + request.user;
    for (int i = 0; i < request.changes.Count(); ++i) {
        const ChannelChange& change = *request.changes.At(i);
        out += std::wstring(L" change=") + change.word + L":" + change.value + L":" + change.pattern;
    }
    if (request.AppliesBaseline())
        out += std::wstring(L" baseline=") + request.baselineFile;
    if (request.SavesBaseline())
        out += std::wstring(L" savebaseline=") + request.saveBaselineFile + L":" + request.saveBaselinePattern;
    if (request.whatIf)
        out += L" whatif";
    if (request.noSaveLoad)
        out += L" nosaveload";
    return out;
}

TEST(CommandRequest, OneTableOfCommandLines)
{
    const struct {
        const wchar_t* commandLine;
        const wchar_t* request;
    } cases[] = {
        // The window opens for anything that is no run for scripts.
        {L"", L"window"},
        {L"/stext", L"window"},
        {L"/sort 1 /nosort", L"window sort=1 nosort"},
        {L"/nosaveload", L"window nosaveload"},
        {L"/computer SRV1", L"window computer=SRV1"},
        {L"/bogus", L"window"},
        {L"/savelangfile", L"template"},
        {L"/deleteregkey /scomma out.csv", L"end export=4:out.csv"},
        {L"/?", L"help"},
        {L"/stext out.txt /?", L"help export=1:out.txt"},

        // Exports: the last switch wins; a value is taken as it stands.
        {L"/stext out.txt", L"script export=1:out.txt"},
        {L"/STABULAR \"my file.txt\"", L"script export=3:my file.txt"},
        {L"/shtml a.html /sxml b.xml", L"script export=7:b.xml"},
        {L"/stext \"\" /nosort", L"script export=1: nosort"},
        {L"/sjson /stab", L"script export=8:/stab"},
        {L"/stext /savelangfile", L"script export=1:/savelangfile"},
        {L"/stext /deleteregkey", L"script export=1:/deleteregkey"},
        // The parser took /sxml as the export and /nosort as its file.
        {L"/stext out.txt /sort /sxml /nosort", L"script export=1:out.txt sort=/sxml nosort"},
        {L"/scomma c.csv /sort \"File Size\" /sort ~\"Channel Name\"",
         L"script export=4:c.csv sort=File Size sort=~Channel Name"},
        {L"/stab \"\" /columns \"Channel Name,File Size\"", L"script export=2: columns=Channel Name,File Size"},
        {L"/sjson \"\" /encoding UTF8", L"script export=8: encoding=3"},
        {L"/sjson \"\" /encoding utf16", L"script export=8: encoding=2"},
        {L"/sjson \"\" /encoding ansi", L"script export=8: encoding=1"},
        {L"/nosaveload /scomma a.csv", L"script export=4:a.csv nosaveload"},

        // Computers as administrators type them.
        {L"/sxml x /computer \\\\SRV1 /computer SRV2\\ /computer .",
         L"script export=7:x computer=SRV1 computer=SRV2 computer=."},
        {L"/sxml x /computer \\\\.\\", L"script export=7:x computer=."},
        {L"/sxml x /computer SRV1 /user CORP\\auditor", L"script export=7:x computer=SRV1 user=CORP\\auditor"},

        // Changes make a run for scripts with or without an export.
        {L"/enable App*", L"script change=enable::App*"},
        {L"/maxsize 4096 \"Microsoft-*\" /retention KEEP Security /whatif",
         L"script change=maxsize:4096:Microsoft-* change=retention:keep:Security whatif"},
        {L"/disable /sxml", L"script change=disable::/sxml"},
        {L"/enable Application /sjson tasks.json", L"script export=8:tasks.json change=enable::Application"},
        // So do baselines, checked or applied, and saving one.
        {L"/baseline cis.ini /whatif", L"script baseline=cis.ini whatif"},
        {L"/BASELINE \"my baseline.ini\" /computer SRV1 /enable App",
         L"script computer=SRV1 change=enable::App baseline=my baseline.ini"},
        {L"/savebaseline gold.ini \"Microsoft-*\" /computer SRV1",
         L"script computer=SRV1 savebaseline=gold.ini:Microsoft-*"},
        {L"/baseline /whatif", L"script baseline=/whatif"},

        // Refused: nothing is read, changed or written.
        {L"/enable", L"script error: Missing value after /enable"},
        {L"/clear", L"script error: Missing value after /clear"},
        {L"/maxsize", L"script error: Missing value after /maxsize"},
        {L"/maxsize 4096", L"script error: Missing value after /maxsize"},
        {L"/retention", L"script error: Missing value after /retention"},
        {L"/baseline", L"script error: Missing value after /baseline"},
        {L"/savebaseline gold.ini", L"script error: Missing value after /savebaseline"},
        {L"/baseline \"\"", L"script error: Not a valid value for /baseline: \"\""},
        {L"/savebaseline gold.ini \"\"", L"script error: Not a valid value for /savebaseline: \"gold.ini\""},
        {L"/stext out.txt /sort", L"script error: Missing value after /sort"},
        {L"/bogus /stext out.txt", L"script error: Unknown switch: \"/bogus\""},
        {L"stray /stext out.txt", L"script error: Unknown switch: \"stray\""},
        {L"/stabx t /enable A", L"script error: Unknown switch: \"/stabx\""},
        {L"/maxsize 1e3 App", L"script error: Not a valid value for /maxsize: \"1e3\""},
        {L"/backupclear Backups App", L"script error: Not a valid value for /backupclear: \"Backups\""},
        {L"/sxml x /computer \"\"", L"script error: Not a valid value for /computer: \"\""},
        {L"/sxml x /computer \\\\", L"script error: Not a valid value for /computer: \"\\\\\""},
        {L"/sxml x /encoding latin1", L"script error: Not a valid value for /encoding: \"latin1\""},
        {L"/sxml x /computer SRV1 /user \\nobody", L"script error: Not a valid value for /user: \"\\nobody\""},
        {L"/sxml x /user CORP\\auditor", L"script error: /user needs /computer"},
        // The first problem is the one named.
        {L"/maxsize x A /bogus /enable", L"script error: Not a valid value for /maxsize: \"x\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(c.commandLine), c.request) << "command line: " << testing::PrintToString(std::wstring(c.commandLine));
}

TEST(SwitchTable, EverySwitchOnceWithItsValues)
{
    for (int i = 0; i < SwitchCount(); ++i) {
        const SwitchInfo& entry = SwitchAt(i);
        SCOPED_TRACE(testing::PrintToString(std::wstring(entry.text)));
        EXPECT_EQ(FindSwitch(entry.text), &entry) << "spelled twice";
        if (entry.kind == SwitchKind::Change) {
            EXPECT_EQ(entry.values, ChangeValueCount(entry.change) + 1) << "the change's values and its pattern";
        }
        EXPECT_EQ(entry.syntax[0] != L'\0', entry.values > 0);
    }
    EXPECT_EQ(FindSwitch(L"/STEXT"), FindSwitch(L"/stext"));
    EXPECT_EQ(FindSwitch(L"stext"), nullptr);
}

TEST(SwitchTable, TheUsageTextNamesEverySwitch)
{
    StringBuffer usage;
    BuildUsageText(&usage);
    const std::wstring text = usage.Value();
    EXPECT_EQ(text.find(L"Usage: "), 0u);
    for (int i = 0; i < SwitchCount(); ++i) {
        const SwitchInfo& entry = SwitchAt(i);
        std::wstring line = std::wstring(L"\r\n  ") + entry.text;
        if (entry.syntax[0])
            line += std::wstring(L" ") + entry.syntax;
        EXPECT_NE(text.find(line + L" "), std::wstring::npos) << testing::PrintToString(line);
    }
    EXPECT_NE(text.find(L"  /maxsize KB PATTERN"), std::wstring::npos);
}

}  // namespace
