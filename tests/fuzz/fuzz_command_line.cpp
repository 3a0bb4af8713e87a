// Fuzz driver of the command-line splitter and the request parser: the input
// as text is split from a guarded page and read into a request, whose sort
// keys and changes are applied to a channel list that is then written
// (always to a file of the driver's own, whatever file the input names).
#include <string>

#include "app/cli/command_line.h"
#include "app/cli/command_request.h"
#include "app/cli/switch_table.h"
#include "fuzz_harness.h"
#include "fuzz_report.h"
#include "settings/app_settings.h"

namespace {

// The changes a script command line names, matched against every channel and
// described as the output would; nothing is run.
void MatchChanges(const CommandRequest& script, ChannelReport& report, FuzzInput& input)
{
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

    CommandRequest request;
    const bool wellFormed = ParseCommandRequest(commandLine, &request);
    StringBuffer problem;
    DescribeProblem(request, &problem);
    if (wellFormed != (request.mode != RunMode::Script || problem.Length() == 0)) {
        input.problem = "command line: a refused request without its reason";
        return;
    }
    AppSettings settings;
    ChannelReport report(&settings);
    if (!report.Init())
        return;
    FillReportFromText(report, text, input.bytes);
    for (int i = 0; i < request.sortKeys.Count(); ++i)
        report.AddCommandLineSortKey(request.sortKeys.At(i)->column, request.sortKeys.At(i)->descending);
    if (wellFormed)
        MatchChanges(request, report, input);
    if (!request.noSort)
        report.SortItemsForExport();
    if (request.mode == RunMode::Script && request.Exports()) {
        const std::wstring path = input.workFolder + L"\\command_line.out";
        if (!report.SaveAllItems(path.c_str(), request.exportFormat))
            input.problem = "command line: the export could not be written";
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    return RunFuzzer(argc, argv, L"command_line", &FuzzCommandLine);
}
