#include "app/cli/command_runner.h"

#include <windows.h>
#include <stdio.h>

#include "app/cli/command_request.h"
#include "app/cli/output_lines.h"
#include "channels/baseline.h"
#include "channels/channel_changes.h"
#include "channels/channel_report.h"
#include "channels/channel_reader.h"
#include "channels/computer_report.h"
#include "channels/event_log_session.h"
#include "channels/remote_login.h"
#include "report/export_output.h"
#include "resources/resource.h"
#include "settings/app_settings.h"
#include "settings/config_store.h"
#include "util/containers.h"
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

// One computer the command line reads or changes.
struct ScriptTarget {
    const wchar_t* computer;  // as named; "." for this computer
    bool named;               // named by /computer or the saved data source: error lines carry the name
    bool remote;
};

// "NAME: " before a line about a named computer.
void WriteComputerError(const ScriptTarget& target, const wchar_t* channel, DWORD code)
{
    wchar_t error[kErrorTextChars];
    FormatErrorOnOneLine(code, error, kErrorTextChars);
    StringBuffer line;
    if (target.named) {
        line.Assign(target.computer);
        line.Append(L": ");
    }
    if (channel) {
        line.Append(channel);
        line.Append(L": ");
    }
    line.Append(error);
    WriteErrorText(line.Value());
}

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
                history.always = history.always || chosen[i] == kColOldestEvent || chosen[i] == kColNewestEvent ||
                                 chosen[i] == kColHistory;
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

// One change on one channel, made unless /whatif, and its output line.
void RunOneChange(const CommandRequest& request, const ScriptTarget& target, const EventLogSession& session,
                  const ChannelChange& each, const wchar_t* channel, const SYSTEMTIME& now, OutputLines& output,
                  ScriptOutcome* outcome)
{
    wchar_t backupPath[kBackupPathChars];
    wchar_t result[kErrorTextChars];
    StringBuffer change;
    StringBuffer line;
    ChangeBackupPath(each, channel, now, backupPath);
    DescribeChange(each, backupPath, &change);
    CopyBounded(result, request.whatIf ? L"whatif" : L"ok", kErrorTextChars);
    DWORD failure = 0;
    if (!request.whatIf) {
        failure = RunChannelChange(each, session.Handle(), channel, now);
        if (failure) {
            FormatErrorOnOneLine(failure, result, kErrorTextChars);
            outcome->failed = true;
        }
    }
    FormatChangeLine(target.computer, channel, change.Value(), result, &line);
    output.Write(line.Value());
    if (failure)
        WriteComputerError(target, channel, failure);
}

// The changes in order on one computer whose enumeration opens; one line per
// channel and change on standard output, and one on standard error for each
// that failed.
void RunChanges(const CommandRequest& request, const ScriptTarget& target, const EventLogSession& session,
                const SYSTEMTIME& now, OutputLines& output, ScriptOutcome* outcome)
{
    ChannelReader reader;
    if (const DWORD code = reader.EnumerateChannelPaths(session.Handle())) {
        // A part of the list is no ground for changes: a pattern might take
        // fewer channels than it should.
        WriteComputerError(target, nullptr, code);
        outcome->failed = true;
        return;
    }
    for (int c = 0; c < request.changes.Count(); ++c) {
        const ChannelChange& each = *request.changes.At(c);
        bool matched = false;
        for (int p = 0; p < reader.paths.Count(); ++p) {
            const wchar_t* channel = reader.paths.Get(p);
            if (!ChangeMatches(each, channel))
                continue;
            matched = true;
            RunOneChange(request, target, session, each, channel, now, output, outcome);
        }
        if (!matched) {
            WriteErrorTextOf(IDS_NO_CHANNEL_MATCHES, target.computer, each.pattern);
            outcome->unmatched = true;
        }
    }
}

// The baseline on one computer: each channel a section matches gets the
// changes it lacks, and each channel the baseline requires and the computer
// lacks is a line of its own. A channel whose configuration cannot be read
// is a failure, as a change that fails.
void RunBaseline(const CommandRequest& request, const Baseline& baseline, const ScriptTarget& target,
                 const EventLogSession& session, const SYSTEMTIME& now, OutputLines& output, ScriptOutcome* outcome)
{
    ChannelReader reader;
    if (const DWORD code = reader.EnumerateChannelPaths(session.Handle())) {
        WriteComputerError(target, nullptr, code);
        outcome->failed = true;
        return;
    }
    ChannelRecord channel;
    ChannelChange changes[kMaxBaselineChanges];
    for (int p = 0; p < reader.paths.Count(); ++p) {
        const wchar_t* path = reader.paths.Get(p);
        BaselineExpectation expected;
        if (!baseline.Expect(path, &expected))
            continue;
        InitChannelRecord(&channel);
        if (const DWORD code = reader.ReadConfiguration(session.Handle(), path, &channel)) {
            WriteComputerError(target, path, code);
            outcome->failed = true;
            continue;
        }
        const int count = BaselineChanges(expected, channel, path, changes);
        if (count > 0 && request.whatIf)
            outcome->differs = true;
        for (int c = 0; c < count; ++c)
            RunOneChange(request, target, session, changes[c], path, now, output, outcome);
    }
    StringList missing;
    baseline.MissingChannels(reader.paths, &missing);
    StringBuffer line;
    for (int m = 0; m < missing.Count(); ++m) {
        FormatChangeLine(target.computer, missing.Get(m), L"missing", L"missing", &line);
        output.Write(line.Value());
        outcome->missing = true;
    }
}

// /savebaseline from one computer: the channels its pattern matches, as they
// are. Nothing is written when the pattern matches none.
void SaveBaselineOf(const CommandRequest& request, const ScriptTarget& target, const EventLogSession& session,
                    ScriptOutcome* outcome)
{
    ChannelReader reader;
    if (const DWORD code = reader.EnumerateChannelPaths(session.Handle())) {
        WriteComputerError(target, nullptr, code);
        outcome->failed = true;
        return;
    }
    GrowArrayOf<ChannelRecord> channels(16);
    for (int p = 0; p < reader.paths.Count(); ++p) {
        const wchar_t* path = reader.paths.Get(p);
        if (!MatchesWildcardNoCase(request.saveBaselinePattern, path))
            continue;
        ChannelRecord channel;
        InitChannelRecord(&channel);
        if (const DWORD code = reader.ReadConfiguration(session.Handle(), path, &channel)) {
            WriteComputerError(target, path, code);
            outcome->failed = true;
            continue;
        }
        if (!channels.Append(channel)) {
            WriteComputerError(target, nullptr, ERROR_NOT_ENOUGH_MEMORY);
            outcome->failed = true;
            return;
        }
    }
    if (channels.Count() == 0) {
        if (!outcome->failed) {
            WriteErrorTextOf(IDS_NO_CHANNEL_MATCHES, target.computer, request.saveBaselinePattern);
            outcome->unmatched = true;
        }
        return;
    }
    GrowArrayOf<const ChannelRecord*> pointers(channels.Count());
    for (int i = 0; i < channels.Count(); ++i)
        pointers.Append(channels.At(i));
    if (const DWORD code = SaveBaseline(request.saveBaselineFile, pointers.Data(), pointers.Count())) {
        WriteComputerError(target, nullptr, code);
        outcome->failed = true;
    }
}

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

    // The computers: those of /computer, else the saved data source as the
    // window would open it, else this computer.
    GrowArrayOf<ScriptTarget> targets;
    const DataSource& saved = settings.dataSource;
    const bool savedLogin = saved.computerName[0] && saved.userName[0];
    const wchar_t* user = request.user;
    for (int i = 0; i < request.computers.Count(); ++i) {
        const wchar_t* computer = request.computers.Get(i);
        targets.Append({computer, true, !IsThisComputer(computer)});
    }
    if (request.computers.Count() == 0 && savedLogin) {
        targets.Append({saved.computerName, true, true});
        user = saved.userName;
    }
    if (targets.Count() == 0)
        targets.Append({L".", false, false});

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
    const bool byComputer = request.computers.Count() > 0;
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
    for (int t = 0; t < targets.Count(); ++t) {
        const ScriptTarget& target = *targets.At(t);
        EventLogSession session;
        DWORD code = 0;
        if (target.remote)
            code = session.OpenRemote(target.computer, useLogin ? &login : nullptr);
        // A session to a computer that cannot be reached opens all the same;
        // only its first use tells, and an empty list must not pass for it.
        const bool changes = request.Changes() || request.AppliesBaseline() || request.SavesBaseline();
        if (code == 0 && (target.named || changes))
            code = ProbeChannelEnumeration(session.Handle());
        if (code != 0) {
            WriteComputerError(target, nullptr, code);
            outcome.failed = true;
            continue;
        }
        if (request.Changes())
            RunChanges(request, target, session, now, output, &outcome);
        if (request.AppliesBaseline())
            RunBaseline(request, baseline, target, session, now, output, &outcome);
        // From the first computer only: one file holds one computer's settings.
        if (request.SavesBaseline() && t == 0)
            SaveBaselineOf(request, target, session, &outcome);
        if (!reads)
            continue;
        report.ClearItems();
        report.ScanChannels(session, history);
        // The rows read before the failing path are written; the list is not whole.
        if (report.ScanError() != 0) {
            WriteComputerError(target, nullptr, report.ScanError());
            outcome.failed = true;
        }
        if (!request.noSort)
            report.SortItemsForExport();
        if (request.atRisk)
            NoteChannelsAtRisk(request, target, report, output, &outcome);
        if (!request.Exports())
            continue;
        if (byComputer && !combined.AddChannels(report, target.computer)) {
            WriteComputerError(target, nullptr, ERROR_NOT_ENOUGH_MEMORY);
            outcome.failed = true;
        }
    }
    login.Wipe();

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
