#include "app/cli/command_runner.h"

#include <windows.h>
#include <stdio.h>

#include <initializer_list>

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
    bool unwritable = false; // /savebaseline's file could not be written, as an export
};

// Which channels' event times the scan reads: all when an export writes a
// column that needs them, else those the risk decision needs, where it is
// asked for (/atrisk, the saved view filter of the export, or an HTML
// export, which marks the logs at risk).
HistoryReading HistoryOfRun(const CommandRequest& request, const AppSettings& settings, ChannelReport& report,
                            const int* chosen, int chosenCount, const Baseline& baseline)
{
    HistoryReading history;
    // KeepDays is judged from the logs' rates, in the export's Baseline
    // column as in the check.
    history.always = baseline.KeepsDays() && request.Exports();
    if (request.Exports()) {
        if (chosenCount > 0) {
            for (int i = 0; i < chosenCount; ++i)
                history.always = history.always || ChannelReport::NeedsEventTimes(chosen[i]);
        } else {
            history.always = history.always || report.ExportsHistory();
        }
    }
    const bool marksRisk = request.exportFormat == kFormatHtmlHorizontal || request.exportFormat == kFormatHtmlVertical;
    if (request.atRisk || settings.showOnlyAtRisk || marksRisk)
        history.warnDays = settings.warnDays;
    return history;
}

// Writes each computer's lines and adds its channels to the export, in the
// order of the computers, while the pool reads the next ones.
class ScriptResults : public ComputerResultSink {
public:
    // findings: a check's, which takes every line instead of the standard
    // handles; null for any other run.
    ScriptResults(const CommandRequest& request, ChannelReport& report, ComputerChannelReport* combined,
                  OutputLines& output, ProgressLine& progress, ScriptOutcome& outcome, CheckFindings* findings)
        : request_(request), report_(report), combined_(combined), output_(output), progress_(progress),
          outcome_(outcome), findings_(findings)
    {
    }

    void Take(const ScriptTarget& target, ComputerResult& result) override
    {
        if (result.LineCount() > 0)
            progress_.Clear();
        WriteLines(target, result);
        outcome_.failed = outcome_.failed || result.failed;
        outcome_.unmatched = outcome_.unmatched || result.unmatched;
        outcome_.differs = outcome_.differs || result.differs;
        outcome_.missing = outcome_.missing || result.missing;
        if (findings_)
            NoteFindings(target, result);
        outcome_.unwritable = outcome_.unwritable || result.unwritable;
        if (!result.scanned)
            return;
        report_.ClearItems();
        report_.MergeScan(result.scan);
        if (!request_.noSort)
            report_.SortItemsForExport();
        if (findings_)
            NoteChannelsRead(report_, findings_);
        if (request_.atRisk) {
            if (!request_.Exports())
                progress_.Clear();
            NoteChannelsAtRisk(target);
        }
        if (!request_.Exports())
            return;
        if (combined_ && !combined_->AddChannels(report_, target.computer)) {
            progress_.Clear();
            WriteOutOfMemory(target);
            outcome_.failed = true;
        }
    }

    void Progress(int done, int total, int failed) override { progress_.Show(done, total, failed, GetTickCount()); }

private:
    void Emit(const wchar_t* line, bool error)
    {
        if (findings_)
            findings_->lines.Add(line);
        else if (error)
            WriteErrorText(line);
        else
            output_.Write(line);
    }

    // The channels of the report at risk, in its order; each a line when
    // there is no export.
    void NoteChannelsAtRisk(const ScriptTarget& target)
    {
        StringBuffer line;
        for (int i = 0; i < report_.ItemCount(); ++i) {
            const ReportItem* item = report_.ItemAt(i);
            const LogRisk risk = report_.RiskOf(item);
            if (item->IsVanished() || risk == LogRisk::None)
                continue;
            outcome_.atRisk = true;
            if (findings_)
                AddLogName(&findings_->atRisk, target.named ? target.computer : nullptr, AsChannel(item)->name);
            if (request_.Exports())
                continue;
            FormatRiskLine(target.computer, *AsChannel(item), risk, &line);
            Emit(line.Value(), false);
        }
    }

    void NoteFindings(const ScriptTarget& target, const ComputerResult& result)
    {
        ++findings_->computers;
        if (result.failed)
            findings_->failedComputers.Add(target.computer);
        const wchar_t* computer = target.named ? target.computer : nullptr;
        for (int i = 0; i < result.differing.Count(); ++i)
            AddLogName(&findings_->differs, computer, result.differing.Get(i));
        for (int i = 0; i < result.shortOfPlan.Count(); ++i)
            AddLogName(&findings_->shortOfPlan, computer, result.shortOfPlan.Get(i));
    }

    // The lines in the order the turn left them; a line lost for want of
    // memory ends them with that error.
    void WriteLines(const ScriptTarget& target, const ComputerResult& result)
    {
        if (result.LinesLost())
            progress_.Clear();
        for (int i = 0; i < result.LineCount(); ++i) {
            StringBuffer text;
            switch (result.KindAt(i)) {
            case ComputerResult::LineKind::Output:
                // /plan's export is its answer, as /atrisk's is.
                if (request_.planDays == 0 || !request_.Exports())
                    Emit(result.TextAt(i), false);
                break;
            case ComputerResult::LineKind::Error:
                Emit(result.TextAt(i), true);
                break;
            case ComputerResult::LineKind::NoChannelMatches:
                FormatTextOf(IDS_NO_CHANNEL_MATCHES, target.computer, result.TextAt(i), &text);
                Emit(text.Value(), true);
                break;
            case ComputerResult::LineKind::BaselineNotSaved: {
                StringBuffer line;
                StringBuffer left;
                FormatTextOf(IDS_NO_CHANNEL_MATCHES, target.computer, result.TextAt(i), &line);
                FormatTextOf(IDS_BASELINE_LEFT, request_.saveBaselineFile, L"", &left);
                line.Append(left.Value());
                Emit(line.Value(), true);
                break;
            }
            case ComputerResult::LineKind::BaselineUnwritable:
                FormatTextOf(IDS_FILE_UNWRITABLE, request_.saveBaselineFile, result.TextAt(i), &text);
                Emit(text.Value(), true);
                break;
            }
        }
        if (result.LinesLost())
            WriteOutOfMemory(target);
    }

    void WriteOutOfMemory(const ScriptTarget& target)
    {
        StringBuffer line;
        FormatComputerError(target, nullptr, ERROR_NOT_ENOUGH_MEMORY, &line);
        Emit(line.Value(), true);
    }

    const CommandRequest& request_;
    ChannelReport& report_;
    ComputerChannelReport* combined_;
    OutputLines& output_;
    ProgressLine& progress_;
    ScriptOutcome& outcome_;
    CheckFindings* findings_;
};

// The account of /user or of the saved data source (savedComputer's, else
// null), its password read from the first line of standard input. False,
// with the reason in problem, when there is none to read, it is too long or
// the account name is not well formed (a settings file's RemoteUser): the
// account's computers are then not read at all, rather than as the account
// running the program.
bool ReadLogin(const wchar_t* user, const wchar_t* savedComputer, Credentials* login, StringBuffer* problem)
{
    wchar_t password[kPasswordChars];
    const PasswordLine read = ReadPasswordLine(GetStdHandle(STD_INPUT_HANDLE), password, kPasswordChars);
    const bool set = read == PasswordLine::Read && login->Set(user, password);
    SecureZeroMemory(password, sizeof(password));
    if (read == PasswordLine::TooLong) {
        wchar_t limit[16];
        _snwprintf(limit, 16, L"%d", kPasswordChars - 1);
        FormatTextOf(IDS_PASSWORD_TOO_LONG, user, limit, problem);
    } else if (read != PasswordLine::Read) {
        if (savedComputer)
            FormatTextOf(IDS_NO_SAVED_PASSWORD, user, savedComputer, problem);
        else
            FormatTextOf(IDS_NO_PASSWORD, user, L"", problem);
    } else if (!set) {
        FormatTextOf(IDS_BAD_VALUE, L"RemoteUser", user, problem);
    }
    return set;
}

// The run would change this computer: a change or a baseline without
// /whatif, with this computer among the targets.
bool ChangesThisComputer(const CommandRequest& request, const ScriptTarget* targets, int count)
{
    if ((!request.Changes() && !request.UsesBaseline()) || request.whatIf)
        return false;
    for (int t = 0; t < count; ++t)
        if (!targets[t].remote)
            return true;
    return false;
}

// One command-line run, step by step: the settings, the columns, the
// baseline, the computers, the elevation, the password, the computers'
// turns, the export and the exit code. A step that fails has said why.
class ScriptRun {
public:
    explicit ScriptRun(const CommandRequest& request)
        : request_(request), report_(&settings_), combined_(&settings_), byComputer_(request.computersNamed)
    {
    }
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    int Run()
    {
        if (!LoadSettings() || !ChooseColumns() || !LoadBaseline())
            return Refused(kExitExportFailed);
        ChooseTargets();
        if (!MayChangeThisComputer())
            return Refused(kExitExportFailed);
        if (!ReadPassword())
            return Refused(kExitScanIncomplete);
        if (byComputer_ && !combined_.Init()) {
            ReportRunFailure(ERROR_NOT_ENOUGH_MEMORY);
            return Refused(kExitExportFailed);
        }
        const ExportEncoding encoding = ChooseExportEncoding(settings_.saveFileEncoding, request_.exportFormat);
        OutputLines output(request_.Exports() && !request_.exportFile[0] ? &encoding : nullptr);
        if (!RunComputers(output) || !WriteExport(output))
            return Refused(kExitExportFailed);
        if (request_.Checks())
            return WriteCheck(request_.check, findings_);
        return ExitCode();
    }

private:
    // Why the run cannot go on: on standard error, or a check's UNKNOWN.
    void Refuse(const wchar_t* text);
    // The exit code of a run that ended early; a check says UNKNOWN.
    int Refused(int code);
    bool LoadSettings();
    bool ChooseColumns();
    void AddPlanColumns();
    bool LoadBaseline();
    void ChooseTargets();
    bool MayChangeThisComputer();
    bool ReadPassword();
    bool RunComputers(OutputLines& output);
    bool WriteExport(const OutputLines& output);
    int ExitCode() const;

    const CommandRequest& request_;
    AppSettings settings_;
    ChannelReport report_;
    ComputerChannelReport combined_;
    const bool byComputer_;  // the export has a Computer column
    int chosen_[kMaxReportColumns];
    int chosenCount_ = 0;
    Baseline baseline_;
    GrowArrayOf<ScriptTarget> targets_;
    const wchar_t* user_ = nullptr;
    Credentials login_;
    bool useLogin_ = false;
    ScriptOutcome outcome_;
    CheckFindings findings_;
    StringBuffer problem_;
};

void ScriptRun::Refuse(const wchar_t* text)
{
    if (request_.Checks())
        problem_.Assign(text);
    else
        WriteErrorText(text);
}

int ScriptRun::Refused(int code)
{
    if (!request_.Checks())
        return code;
    findings_.problem = problem_.Value();
    return WriteCheck(request_.check, findings_);
}

bool ScriptRun::LoadSettings()
{
    if (!report_.Init()) {
        ReportRunFailure(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    // Without the settings file a script's output is the same whatever the
    // window last left there: default columns, no filters, no saved computer.
    if (!request_.noSaveLoad) {
        ExportSettingsHooks hooks(report_);
        LoadSaveSettings(settings_, ConfigStore::Load, &hooks);
    }
    if (request_.encoding >= 0)
        settings_.saveFileEncoding = request_.encoding;
    if (request_.keepDays >= 0)
        settings_.warnDays = request_.keepDays;
    // An export of /plan keeps the logs that cannot keep its days.
    if (request_.planDays > 0) {
        for (ChannelReport* report : {&report_, static_cast<ChannelReport*>(&combined_)}) {
            report->SetPlanDays(request_.planDays);
            report->ShowOnlyShortOfPlan(true);
        }
    }
    // An export of /atrisk keeps only the channels at risk.
    if (request_.atRisk)
        settings_.showOnlyAtRisk = 1;
    // Checked as /columns is: an unknown column leaves no file behind.
    for (int i = 0; i < request_.sortKeys.Count(); ++i) {
        const SortKeyRequest& key = *request_.sortKeys.At(i);
        if (!report_.AddCommandLineSortKey(key.column, key.descending)) {
            StringBuffer text;
            FormatTextOf(IDS_UNKNOWN_COLUMN, key.column, L"", &text);
            Refuse(text.Value());
            return false;
        }
    }
    return true;
}

// The columns of /columns, checked before anything is read or written: an
// unknown one leaves no file behind. False when one is unknown.
bool ScriptRun::ChooseColumns()
{
    chosenCount_ = 0;
    if (!request_.Exports())
        return true;
    if (request_.columns) {
        wchar_t unknown[256];
        chosenCount_ = report_.ParseColumnList(request_.columns, chosen_, kMaxReportColumns, unknown, 256);
        if (chosenCount_ <= 0) {
            StringBuffer text;
            FormatTextOf(IDS_UNKNOWN_COLUMN, chosenCount_ < 0 ? unknown : L"", L"", &text);
            Refuse(text.Value());
            return false;
        }
    }
    if (request_.planDays > 0)
        AddPlanColumns();
    return true;
}

// /plan's export shows the rate and the size needed, after the columns it
// would have written anyway.
void ScriptRun::AddPlanColumns()
{
    if (chosenCount_ == 0) {
        report_.BuildExportColumns();
        for (int i = 0; i < report_.ExportColumnCount(); ++i)
            chosen_[chosenCount_++] = report_.ExportColumn(i);
    }
    const int planColumns[] = {kColGrowthPerDay, kColSizeNeeded};
    for (const int column : planColumns) {
        bool present = false;
        for (int i = 0; i < chosenCount_; ++i)
            present = present || chosen_[i] == column;
        if (!present && chosenCount_ < kMaxReportColumns)
            chosen_[chosenCount_++] = column;
    }
}

// A baseline that cannot be read is a wrong command line: nothing is read
// or changed.
bool ScriptRun::LoadBaseline()
{
    if (request_.AppliesBaseline()) {
        BaselineError error;
        if (!baseline_.Load(request_.baselineFile, &error)) {
            StringBuffer text;
            DescribeBaselineError(request_.baselineFile, error, &text);
            Refuse(text.Value());
            return false;
        }
    }
    if (request_.planDays > 0 && !baseline_.AddKeepDaysForAll(request_.planDays)) {
        ReportRunFailure(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    // The export's Baseline column and marks check against it, as the window's do.
    if (request_.UsesBaseline()) {
        report_.SetBaseline(&baseline_);
        combined_.SetBaseline(&baseline_);
    }
    return true;
}

// The computers: those of /computer and /computers, else the saved data
// source as the window would open it, else this computer.
void ScriptRun::ChooseTargets()
{
    const DataSource& saved = settings_.dataSource;
    const bool savedLogin = saved.computerName[0] && saved.userName[0];
    user_ = request_.user;
    for (int i = 0; i < request_.computers.Count(); ++i) {
        const wchar_t* computer = request_.computers.Get(i);
        targets_.Append({computer, true, !IsThisComputer(computer)});
    }
    if (!request_.computersNamed && savedLogin) {
        targets_.Append({saved.computerName, true, true});
        user_ = saved.userName;
    }
    if (!request_.computersNamed && targets_.Count() == 0)
        targets_.Append({L".", false, false});
}

// The service would refuse a limited token every channel, one by one;
// nothing is read or changed, on any computer.
bool ScriptRun::MayChangeThisComputer()
{
    if (!ChangesThisComputer(request_, targets_.Data(), targets_.Count()) || ProcessIsElevated())
        return true;
    Refuse(Text(IDS_NEEDS_ELEVATION));
    return false;
}

// This computer is always read as the account running the program: a
// password only it would get is not asked for. Without its password an
// account's computer is not read at all, rather than as the account running
// the program.
bool ScriptRun::ReadPassword()
{
    bool anyRemote = false;
    for (int t = 0; t < targets_.Count(); ++t)
        anyRemote = anyRemote || targets_.At(t)->remote;
    useLogin_ = user_ && anyRemote;
    const wchar_t* savedComputer = request_.user ? nullptr : settings_.dataSource.computerName;
    StringBuffer problem;
    if (!useLogin_ || ReadLogin(user_, savedComputer, &login_, &problem))
        return true;
    Refuse(problem.Value());
    return false;
}

// Every computer's turn, its lines written and its channels added to the
// export in the order of the computers. False when memory ran out before
// anything was read.
bool ScriptRun::RunComputers(OutputLines& output)
{
    const HistoryReading history = HistoryOfRun(request_, settings_, report_, chosen_, chosenCount_, baseline_);
    const bool reads = request_.Exports() || request_.atRisk;
    // One time stamp for every backup of the command.
    SYSTEMTIME now;
    GetLocalTime(&now);
    // A person at a console sees the computers being read; a file or a pipe gets nothing.
    StandardErrorConsole console;
    const bool showsProgress = targets_.Count() > 1 && console.IsConsole() && !request_.Checks();
    ProgressLine progress(showsProgress ? &console : nullptr);
    ScriptResults results(request_, report_, byComputer_ ? &combined_ : nullptr, output, progress, outcome_,
                          request_.Checks() ? &findings_ : nullptr);
    ComputerRuns runs(request_, reads, history, useLogin_ ? &login_ : nullptr, now);
    if (request_.UsesBaseline())
        runs.SetBaseline(&baseline_);
    const bool ran = runs.Run(targets_.Data(), targets_.Count(), request_.parallel, results);
    progress.Clear();
    login_.Wipe();
    if (!ran)
        ReportRunFailure(ERROR_NOT_ENOUGH_MEMORY);
    return ran;
}

bool ScriptRun::WriteExport(const OutputLines& output)
{
    if (!request_.Exports())
        return true;
    // After the scan: the quick filter's "visible columns" stay the window's.
    report_.ChooseExportColumns(chosen_, chosenCount_);
    ReportModel* written = &report_;
    if (byComputer_) {
        report_.BuildExportColumns();
        int columns[kMaxReportColumns];
        const int count = report_.ExportColumnCount();
        for (int i = 0; i < count; ++i)
            columns[i] = report_.ExportColumn(i);
        combined_.ChooseColumnsAfterComputer(columns, count);
        written = &combined_;
    }
    written->SetSaveFileEncoding(settings_.saveFileEncoding);
    written->plainValues = request_.plain;
    if (written->SaveAllItems(request_.exportFile, request_.exportFormat, output.MarkWritten()))
        return true;
    ReportRunFailure(GetLastError(), request_.exportFile);
    return false;
}

int ScriptRun::ExitCode() const
{
    if (outcome_.unwritable)
        return kExitExportFailed;
    if (outcome_.failed)
        return kExitScanIncomplete;
    if (outcome_.atRisk)
        return kExitAtRisk;
    if (outcome_.missing || outcome_.differs)
        return kExitDiffers;
    if (outcome_.unmatched)
        return kExitNoChannelMatched;
    return kExitOk;
}

}  // namespace

int RunCommandRequest(const CommandRequest& request)
{
    ScriptRun run(request);
    return run.Run();
}
