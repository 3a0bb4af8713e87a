#include "app/cli/export_mode.h"

#include <windows.h>

#include "app/app_modes.h"
#include "app/cli/command_line.h"
#include "app/cli/script_command_line.h"
#include "channels/channel_changes.h"
#include "channels/channel_report.h"
#include "channels/channel_scan.h"
#include "channels/computer_report.h"
#include "channels/event_log_session.h"
#include "channels/remote_login.h"
#include "resources/resource.h"
#include "settings/app_settings.h"
#include "settings/config_store.h"
#include "settings/language_file.h"
#include "util/containers.h"
#include "util/errors.h"
#include "util/strings.h"

namespace {

struct ExportSwitch {
    const wchar_t* text;
    int format;
};

const ExportSwitch kExportSwitches[] = {
    {L"/stext", kFormatText},          {L"/stab", kFormatTabDelimited},
    {L"/stabular", kFormatTabular},    {L"/scomma", kFormatCommaDelimited},
    {L"/shtml", kFormatHtmlHorizontal}, {L"/sverhtml", kFormatHtmlVertical},
    {L"/sxml", kFormatXml},            {L"/sjson", kFormatJson},
};

// The settings file brings the report's saved columns and sort key along.
class ExportSettingsHooks : public SettingsHooks {
public:
    explicit ExportSettingsHooks(ReportModel& report) : report_(report) {}
    void LoadSaveColumns(ConfigStore& store) override { report_.LoadSaveColumns(store); }

private:
    ReportModel& report_;
};

} // namespace

void AddSortKeys(const CommandLine& commandLine, ReportModel& report)
{
    for (int i = 0; i < commandLine.Count(); ++i) {
        if (!EqualTextNoCase(commandLine.Argument(i), L"/sort"))
            continue;
        const wchar_t* specifier = commandLine.Argument(i + 1);
        const bool descending = specifier[0] == L'~';
        report.AddCommandLineSortKey(descending ? specifier + 1 : specifier, descending);
    }
}

bool FindExportRequest(const CommandLine& commandLine, ExportRequest* request)
{
    request->format = 0;
    request->file = L"";
    for (int i = 0; i + 1 < commandLine.Count(); ++i) {
        for (const ExportSwitch& entry : kExportSwitches) {
            if (EqualTextNoCase(commandLine.Argument(i), entry.text)) {
                request->format = entry.format;
                request->file = commandLine.Argument(i + 1);
                break;
            }
        }
    }
    return request->format != 0;
}

namespace {

// One computer the command line reads or changes.
struct ScriptTarget {
    const wchar_t* computer;  // as named; "." for this computer
    bool named;               // named by /computer or the saved data source: error lines carry the name
    bool remote;
};

// "NAME: " before a line about a named computer.
void WriteComputerError(const ScriptTarget& target, DWORD code)
{
    wchar_t error[kErrorTextChars];
    FormatErrorOnOneLine(code, error, kErrorTextChars);
    StringBuffer line;
    if (target.named) {
        line.Assign(target.computer);
        line.Append(L": ");
    }
    line.Append(error);
    WriteErrorText(line.Value());
}

// What the run found, for the exit code.
struct ScriptOutcome {
    bool failed = false;     // a computer or a change failed
    bool unmatched = false;  // a pattern took no channel of a computer that was read
};

// The changes in order on one computer whose enumeration opens; one line per
// channel and change on standard output.
void RunChanges(const ScriptRequest& request, const ScriptTarget& target, const EventLogSession& session,
                const SYSTEMTIME& now, ScriptOutcome* outcome)
{
    ChannelReader reader;
    if (const DWORD code = reader.EnumerateChannelPaths(session.Handle())) {
        // A part of the list is no ground for changes: a pattern might take
        // fewer channels than it should.
        WriteComputerError(target, code);
        outcome->failed = true;
        return;
    }
    StringBuffer change;
    StringBuffer line;
    wchar_t backupPath[kBackupPathChars];
    wchar_t result[kErrorTextChars];
    for (int c = 0; c < request.changes.Count(); ++c) {
        const ChannelChange& each = *request.changes.At(c);
        bool matched = false;
        for (int p = 0; p < reader.paths.Count(); ++p) {
            const wchar_t* channel = reader.paths.Get(p);
            if (!ChangeMatches(each, channel))
                continue;
            matched = true;
            ChangeBackupPath(each, channel, now, backupPath);
            DescribeChange(each, backupPath, &change);
            CopyBounded(result, request.whatIf ? L"whatif" : L"ok", kErrorTextChars);
            if (!request.whatIf) {
                if (const DWORD code = RunChannelChange(each, session.Handle(), channel, now)) {
                    FormatErrorOnOneLine(code, result, kErrorTextChars);
                    outcome->failed = true;
                }
            }
            FormatChangeLine(target.computer, channel, change.Value(), result, &line);
            WriteOutputText(line.Value());
        }
        if (!matched) {
            WriteErrorTextOf(IDS_NO_CHANNEL_MATCHES, target.computer, each.pattern);
            outcome->unmatched = true;
        }
    }
}

// The account of /user or of the saved data source, its password read from
// the first line of standard input. False, with the reason on standard
// error, when there is none to read or the account name is not well formed
// (a settings file's RemoteUser): the account's computers are then not read
// at all, rather than as the account running the program.
bool ReadLogin(const wchar_t* user, Credentials* login)
{
    wchar_t password[kPasswordChars];
    const bool read = ReadPasswordLine(GetStdHandle(STD_INPUT_HANDLE), password, kPasswordChars);
    const bool set = read && login->Set(user, password);
    SecureZeroMemory(password, sizeof(password));
    if (!read)
        WriteErrorTextOf(IDS_NO_PASSWORD, user);
    else if (!set)
        WriteErrorTextOf(IDS_BAD_VALUE, L"RemoteUser", user);
    return set;
}

} // namespace

bool ExportFromCommandLine(const CommandLine& commandLine, int* exitCode)
{
    *exitCode = kExitOk;
    if (!IsScriptCommandLine(commandLine))
        return false;
    ScriptRequest request;
    StringBuffer problem;
    if (!ParseScriptCommandLine(commandLine, &request, &problem)) {
        WriteErrorText(problem.Value());
        *exitCode = kExitExportFailed;
        return true;
    }

    AppSettings settings;
    ChannelReport report(&settings);
    if (!report.Init()) {
        *exitCode = kExitExportFailed;
        return true;
    }
    ExportSettingsHooks hooks(report);
    LoadSaveSettings(settings, ConfigStore::Load, &hooks);

    AddSortKeys(commandLine, report);
    // Chosen columns are checked before anything is read or written: an
    // unknown one leaves no file behind.
    int chosen[kMaxReportColumns];
    int chosenCount = 0;
    const int columnsAt = commandLine.Find(L"/columns");
    if (request.exports && columnsAt >= 0) {
        wchar_t unknown[256];
        chosenCount = report.ParseColumnList(commandLine.Argument(columnsAt + 1), chosen, kMaxReportColumns, unknown,
                                             256);
        if (chosenCount <= 0) {
            WriteErrorTextOf(IDS_UNKNOWN_COLUMN, chosenCount < 0 ? unknown : L"");
            *exitCode = kExitExportFailed;
            return true;
        }
    }

    // The computers: those of /computer, else the saved data source as the
    // window would open it, else this computer.
    GrowArrayOf<ScriptTarget> targets;
    const DataSource& saved = settings.dataSource;
    const bool savedLogin = saved.computerName[0] && saved.userName[0];
    const wchar_t* user = request.user;
    for (int i = 0; i < request.computers.Count(); ++i) {
        const wchar_t* computer = *request.computers.At(i);
        targets.Append({computer, true, !IsThisComputer(computer)});
    }
    if (request.computers.Count() == 0 && savedLogin) {
        targets.Append({saved.computerName, true, true});
        user = saved.userName;
    }
    if (targets.Count() == 0)
        targets.Append({L".", false, false});

    // Without its password an account's computer is not read at all, rather
    // than as the account running the program.
    Credentials login;
    if (user && !ReadLogin(user, &login)) {
        *exitCode = kExitScanIncomplete;
        return true;
    }

    ComputerChannelReport combined(&settings);
    const bool byComputer = request.computers.Count() > 0;
    if (byComputer && !combined.Init()) {
        *exitCode = kExitExportFailed;
        return true;
    }
    // One time stamp for every backup of the command.
    SYSTEMTIME now;
    GetLocalTime(&now);
    ScriptOutcome outcome;
    for (int t = 0; t < targets.Count(); ++t) {
        const ScriptTarget& target = *targets.At(t);
        EventLogSession session;
        DWORD code = 0;
        if (target.remote)
            code = session.OpenRemote(target.computer, user ? &login : nullptr);
        // A session to a computer that cannot be reached opens all the same;
        // only its first use tells, and an empty list must not pass for it.
        if (code == 0 && (target.named || request.changes.Count() > 0))
            code = ProbeChannelEnumeration(session.Handle());
        if (code != 0) {
            WriteComputerError(target, code);
            outcome.failed = true;
            continue;
        }
        if (request.changes.Count() > 0)
            RunChanges(request, target, session, now, &outcome);
        if (!request.exports)
            continue;
        report.ClearItems();
        report.ScanChannels(session);
        // The rows read before the failing path are written; the list is not whole.
        if (report.ScanError() != 0) {
            WriteComputerError(target, report.ScanError());
            outcome.failed = true;
        }
        if (commandLine.Find(L"/nosort") < 0)
            report.SortItemsForExport();
        if (byComputer && !combined.AddChannels(report, target.computer)) {
            WriteComputerError(target, ERROR_NOT_ENOUGH_MEMORY);
            outcome.failed = true;
        }
    }
    login.Wipe();

    if (request.exports) {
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
        if (!written->SaveAllItems(request.exportRequest.file, request.exportRequest.format)) {
            const DWORD code = GetLastError();
            ShowErrorBox(nullptr, code);
            *exitCode = kExitExportFailed;
            return true;
        }
    }
    if (outcome.failed)
        *exitCode = kExitScanIncomplete;
    else if (outcome.unmatched)
        *exitCode = kExitNoChannelMatched;
    return true;
}
