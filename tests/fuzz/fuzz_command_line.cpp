// Fuzz driver of the command-line splitter and the switches: the input as
// text is split from a guarded page, and the export request and sort keys it
// names are applied to a channel list that is then written (always to a
// file of the driver's own, whatever file the input names).
#include <string>

#include "app/cli/command_line.h"
#include "app/cli/export_mode.h"
#include "app/cli/script_command_line.h"
#include "fuzz_harness.h"
#include "fuzz_report.h"
#include "settings/app_settings.h"

namespace {

const wchar_t* const kSwitches[] = {L"/stext", L"/stab",  L"/stabular",   L"/scomma",       L"/shtml",
                                    L"/sverhtml", L"/sxml", L"/sjson",     L"/sort",         L"/nosort",
                                    L"/nosaveload", L"/savelangfile", L"/deleteregkey", L"/computer",
                                    L"/user",   L"/enable", L"/disable",   L"/maxsize",      L"/retention",
                                    L"/clear",  L"/backupclear", L"/whatif", L"/columns"};

// The changes a script command line names, matched against every channel and
// described as the output would; nothing is run.
void MatchChanges(const CommandLine& commandLine, ChannelReport& report, FuzzInput& input)
{
    ScriptRequest script;
    StringBuffer problem;
    if (!ParseScriptCommandLine(commandLine, &script, &problem))
        return;
    SYSTEMTIME time = {2024, 3, 3, 6, 13, 32, 15, 0};
    wchar_t backupPath[kBackupPathChars];
    StringBuffer change;
    for (int c = 0; c < script.changes.Count(); ++c) {
        const ChannelChange& each = *script.changes.At(c);
        for (int i = 0; i < report.ItemCount(); ++i) {
            const wchar_t* name = report.ChannelAt(i)->name;
            if (!ChangeMatches(each, name))
                continue;
            ChangeBackupPath(each, name, time, backupPath);
            DescribeChange(each, backupPath, &change);
            if (change.Length() == 0) {
                input.problem = "command line: a change without its text";
                return;
            }
        }
    }
}

void FuzzCommandLine(FuzzInput& input)
{
    // Windows passes at most 32,767 characters of command line.
    const std::wstring text = InputAsText(input.bytes).substr(0, 32767);
    CommandLine commandLine;
    const int count = commandLine.Parse(input.guarded.PlaceText(text));
    if (count != commandLine.Count() || count < 0) {
        input.problem = "command line: Parse and Count disagree";
        return;
    }
    for (int i = -1; i <= count; ++i) {
        if (!commandLine.Argument(i)) {
            input.problem = "command line: a null argument";
            return;
        }
    }
    for (const wchar_t* name : kSwitches)
        commandLine.Find(name);

    ExportRequest request;
    const bool wanted = FindExportRequest(commandLine, &request);
    AppSettings settings;
    ChannelReport report(&settings);
    if (!report.Init())
        return;
    FillReportFromText(report, text, input.bytes);
    AddSortKeys(commandLine, report);
    MatchChanges(commandLine, report, input);
    if (commandLine.Find(L"/nosort") < 0)
        report.SortItemsForExport();
    if (wanted) {
        const std::wstring path = input.workFolder + L"\\command_line.out";
        if (!report.SaveAllItems(path.c_str(), request.format))
            input.problem = "command line: the export could not be written";
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    return RunFuzzer(argc, argv, L"command_line", &FuzzCommandLine);
}
