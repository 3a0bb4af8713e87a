#include "app/cli/command_runner.h"

#include <windows.h>
#include <stdio.h>

#include "app/cli/command_request.h"
#include "app/cli/computer_runs.h"
#include "app/cli/output_lines.h"
#include "channels/baseline.h"
#include "app/cli/progress_line.h"
#include "channels/channel_changes.h"
#include "channels/channel_reader.h"
#include "channels/channel_report.h"
#include "channels/computer_report.h"
#include "channels/event_log_session.h"
#include "channels/remote_login.h"
#include "report/export_output.h"
#include "resources/resource.h"
#include "settings/app_settings.h"
#include "settings/config_store.h"
#include "settings/language_file.h"
#include "util/containers.h"
#include "util/elevation.h"
#include "util/errors.h"
#include "util/strings.h"

namespace {

// The settings file brings the report's saved columns and sort key along.
class ExportSettingsHooks : public SettingsHooks {
public:
    explicit ExportSettingsHooks(ReportModel& report) : report_(report) {}
    void LoadSaveColumns(ConfigStore& store) override { report_.LoadSaveColumns(store); }

private:
    ReportModel& report_;
};

// What the run found, for the exit code.
struct ScriptOutcome {
    bool failed = false;     // a computer or a change failed
    bool unmatched = false;  // a pattern took no channel of a computer that was read
    bool atRisk = false;     // /atrisk found a channel at risk
    bool differs = false;    // /whatif: a channel does not meet the baseline
    bool missing = false;    // a channel the baseline requires is not there
};

// Which channels' event times the scan reads: all when an export writes a
// column that needs them, else those the risk decision needs, where it is
// asked for (/atrisk, or the saved view filter of the export).
HistoryReading HistoryOfRun(const CommandRequest& request, const AppSettings& settings, ChannelReport& report,
                            const int* chosen, int chosenCount)
{
    HistoryReading history;
    if (request.Exports()) {
        if (chosenCount > 0) {
            for (int i = 0; i < chosenCount; ++i)
                history.always = history.always || ChannelReport::NeedsEventTimes(chosen[i]);
        } else {
            history.always = report.ExportsHistory();
        }
    }
    if (request.atRisk || settings.showOnlyAtRisk)
        history.warnDays = settings.warnDays;
    return history;
}

// The channels of the report at risk, in its order; each a line on standard
// output when there is no export.
void NoteChannelsAtRisk(const CommandRequest& request, const ScriptTarget& target, ChannelReport& report,
                        OutputLines& output, ScriptOutcome* outcome)
{
    StringBuffer line;
    for (int i = 0; i < report.ItemCount(); ++i) {
        const ReportItem* item = report.ItemAt(i);
        const LogRisk risk = report.RiskOf(item);
        if (item->IsVanished() || risk == LogRisk::None)
            continue;
        outcome->atRisk = true;
        if (request.Exports())
            continue;
        FormatRiskLine(target.computer, *AsChannel(item), risk, &line);
        output.Write(line.Value());
    }
}

// Writes each computer's lines and adds its channels to the export, in the
// order of the computers, while the pool reads the next ones.
class ScriptResults : public ComputerResultSink {
public:
    ScriptResults(const CommandRequest& request, ChannelReport& report, ComputerChannelReport* combined,
                  OutputLines& output, ProgressLine& progress, ScriptOutcome& outcome)
        : request_(request), report_(report), combined_(combined), output_(output), progress_(progress),
          outcome_(outcome)
    {
    }

    void Take(const ScriptTarget& target, ComputerResult& result) override
    {
        if (result.LineCount() > 0)
            progress_.Clear();
        for (int i = 0; i < result.LineCount(); ++i) {
            switch (result.KindAt(i)) {
            case ComputerResult::LineKind::Output:
                output_.Write(result.TextAt(i));
                break;
            case ComputerResult::LineKind::Error:
                WriteErrorText(result.TextAt(i));
                break;
            case ComputerResult::LineKind::NoChannelMatches:
                WriteErrorTextOf(IDS_NO_CHANNEL_MATCHES, target.computer, result.TextAt(i));
                break;
            }
        }
        outcome_.failed = outcome_.failed || result.failed;
        outcome_.unmatched = outcome_.unmatched || result.unmatched;
        outcome_.differs = outcome_.differs || result.differs;
        outcome_.missing = outcome_.missing || result.missing;
        if (!result.scanned)
            return;
        report_.ClearItems();
        report_.MergeScan(result.scan);
        if (!request_.noSort)
            report_.SortItemsForExport();
        if (request_.atRisk) {
            if (!request_.Exports())
                progress_.Clear();
            NoteChannelsAtRisk(request_, target, report_, output_, &outcome_);
        }
        if (!request_.Exports())
            return;
        if (combined_ && !combined_->AddChannels(report_, target.computer)) {
            StringBuffer line;
            FormatComputerError(target, nullptr, ERROR_NOT_ENOUGH_MEMORY, &line);
            progress_.Clear();
            WriteErrorText(line.Value());
            outcome_.failed = true;
        }
    }

    void Progress(int done, int total, int failed) override { progress_.Show(done, total, failed, GetTickCount()); }

private:
    const CommandRequest& request_;
    ChannelReport& report_;
    ComputerChannelReport* combined_;
    OutputLines& output_;
    ProgressLine& progress_;
    ScriptOutcome& outcome_;
};

// The account of /user or of the saved data source, its password read from
// the first line of standard input. False, with the reason on standard
// error, when there is none to read, it is too long or the account name is
// not well formed (a settings file's RemoteUser): the account's computers are
// then not read at all, rather than as the account running the program.
bool ReadLogin(const wchar_t* user, Credentials* login)
{
    wchar_t password[kPasswordChars];
    const PasswordLine read = ReadPasswordLine(GetStdHandle(STD_INPUT_HANDLE), password, kPasswordChars);
    const bool set = read == PasswordLine::Read && login->Set(user, password);
    SecureZeroMemory(password, sizeof(password));
    if (read == PasswordLine::TooLong) {
        wchar_t limit[16];
        _snwprintf(limit, 16, L"%d", kPasswordChars - 1);
        WriteErrorTextOf(IDS_PASSWORD_TOO_LONG, user, limit);
    } else if (read != PasswordLine::Read) {
        WriteErrorTextOf(IDS_NO_PASSWORD, user);
    } else if (!set) {
        WriteErrorTextOf(IDS_BAD_VALUE, L"RemoteUser", user);
    }
    return set;
}

// The columns of /columns, checked before anything is read or written: an
// unknown one leaves no file behind. False when one is unknown.
bool ChooseColumns(const CommandRequest& request, ChannelReport& report, int* chosen, int* chosenCount)
{
    *chosenCount = 0;
    if (!request.Exports() || !request.columns)
        return true;
    wchar_t unknown[256];
    *chosenCount = report.ParseColumnList(request.columns, chosen, kMaxReportColumns, unknown, 256);
    if (*chosenCount > 0)
        return true;
    WriteErrorTextOf(IDS_UNKNOWN_COLUMN, *chosenCount < 0 ? unknown : L"");
    return false;
}

// The run would change this computer: a change or a baseline without
// /whatif, with this computer among the targets.
bool ChangesThisComputer(const CommandRequest& request, const ScriptTarget* targets, int count)
{
    if ((!request.Changes() && !request.AppliesBaseline()) || request.whatIf)
        return false;
    for (int t = 0; t < count; ++t)
        if (!targets[t].remote)
            return true;
    return false;
}

}  // namespace

int RunCommandRequest(const CommandRequest& request)
{
    AppSettings settings;
    ChannelReport report(&settings);
    if (!report.Init()) {
        ReportRunFailure(ERROR_NOT_ENOUGH_MEMORY);
        return kExitExportFailed;
    }
    // Without the settings file a script's output is the same whatever the
    // window last left there: default columns, no filters, no saved computer.
    if (!request.noSaveLoad) {
        ExportSettingsHooks hooks(report);
        LoadSaveSettings(settings, ConfigStore::Load, &hooks);
    }
    if (request.encoding >= 0)
        settings.saveFileEncoding = request.encoding;
    // An export of /atrisk keeps only the channels at risk.
    if (request.atRisk)
        settings.showOnlyAtRisk = 1;

    for (int i = 0; i < request.sortKeys.Count(); ++i) {
        const SortKeyRequest& key = *request.sortKeys.At(i);
        report.AddCommandLineSortKey(key.column, key.descending);
    }
    int chosen[kMaxReportColumns];
    int chosenCount = 0;
    if (!ChooseColumns(request, report, chosen, &chosenCount))
        return kExitExportFailed;
    const HistoryReading history = HistoryOfRun(request, settings, report, chosen, chosenCount);
    const bool reads = request.Exports() || request.atRisk;
    // A baseline that cannot be read is a wrong command line: nothing is
    // read or changed.
    Baseline baseline;
    if (request.AppliesBaseline()) {
        BaselineError error;
        if (!baseline.Load(request.baselineFile, &error)) {
            StringBuffer text;
            DescribeBaselineError(request.baselineFile, error, &text);
            WriteErrorText(text.Value());
            return kExitExportFailed;
        }
    }

    // The computers: those of /computer and /computers, else the saved data
    // source as the window would open it, else this computer.
    GrowArrayOf<ScriptTarget> targets;
    const DataSource& saved = settings.dataSource;
    const bool savedLogin = saved.computerName[0] && saved.userName[0];
    const wchar_t* user = request.user;
    for (int i = 0; i < request.computers.Count(); ++i) {
        const wchar_t* computer = request.computers.Get(i);
        targets.Append({computer, true, !IsThisComputer(computer)});
    }
    if (!request.computersNamed && savedLogin) {
        targets.Append({saved.computerName, true, true});
        user = saved.userName;
    }
    if (!request.computersNamed && targets.Count() == 0)
        targets.Append({L".", false, false});

    // The service would refuse a limited token every channel, one by one;
    // nothing is read or changed, on any computer.
    if (ChangesThisComputer(request, targets.Data(), targets.Count()) && !ProcessIsElevated()) {
        WriteErrorText(Text(IDS_NEEDS_ELEVATION));
        return kExitExportFailed;
    }

    // This computer is always read as the account running the program: a
    // password only it would get is not asked for.
    bool anyRemote = false;
    for (int t = 0; t < targets.Count(); ++t)
        anyRemote = anyRemote || targets.At(t)->remote;
    // Without its password an account's computer is not read at all, rather
    // than as the account running the program.
    Credentials login;
    const bool useLogin = user && anyRemote;
    if (useLogin && !ReadLogin(user, &login))
        return kExitScanIncomplete;

    ComputerChannelReport combined(&settings);
    const bool byComputer = request.computersNamed;
    if (byComputer && !combined.Init()) {
        ReportRunFailure(ERROR_NOT_ENOUGH_MEMORY);
        return kExitExportFailed;
    }
    const bool exportToOutput = request.Exports() && !request.exportFile[0];
    const ExportEncoding exportEncoding = ChooseExportEncoding(settings.saveFileEncoding, request.exportFormat);
    OutputLines output(exportToOutput ? &exportEncoding : nullptr);
    // One time stamp for every backup of the command.
    SYSTEMTIME now;
    GetLocalTime(&now);
    ScriptOutcome outcome;
    // A person at a console sees the computers being read; a file or a pipe gets nothing.
    StandardErrorConsole console;
    ProgressLine progress(targets.Count() > 1 && console.IsConsole() ? &console : nullptr);
    ScriptResults results(request, report, byComputer ? &combined : nullptr, output, progress, outcome);
    ComputerRuns runs(request, reads, history, useLogin ? &login : nullptr, now);
    if (request.AppliesBaseline())
        runs.SetBaseline(&baseline);
    const bool ran = runs.Run(targets.Data(), targets.Count(), request.parallel, results);
    progress.Clear();
    login.Wipe();
    if (!ran) {
        ReportRunFailure(ERROR_NOT_ENOUGH_MEMORY);
        return kExitExportFailed;
    }

    if (request.Exports()) {
        // After the scan: the quick filter's "visible columns" stay the window's.
        report.ChooseExportColumns(chosen, chosenCount);
        ReportModel* written = &report;
        if (byComputer) {
            report.BuildExportColumns();
            int columns[kMaxReportColumns];
            const int count = report.ExportColumnCount();
            for (int i = 0; i < count; ++i)
                columns[i] = report.ExportColumn(i);
            combined.ChooseColumnsAfterComputer(columns, count);
            written = &combined;
        }
        written->SetSaveFileEncoding(settings.saveFileEncoding);
        if (!written->SaveAllItems(request.exportFile, request.exportFormat, output.MarkWritten())) {
            ReportRunFailure(GetLastError());
            return kExitExportFailed;
        }
    }
    if (outcome.failed)
        return kExitScanIncomplete;
    if (outcome.atRisk)
        return kExitAtRisk;
    if (outcome.missing || outcome.differs)
        return kExitDiffers;
    if (outcome.unmatched)
        return kExitNoChannelMatched;
    return kExitOk;
}
