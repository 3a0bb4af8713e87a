/*
 * Runs the export without a window when the command line asks for one. FindExportRequest picks the
 * format and output file, and ExportFromCommandLine builds a ChannelReport. It then loads the
 * saved settings through ExportSettingsHooks so the report's saved columns come along, adds the
 * /sort keys and checks /columns. After that it scans this computer's channels, sorts them unless
 * /nosort is given, and saves. A failed save sets the exit code first; an incomplete scan only
 * sets it when the save succeeded.
 */
#include "app/export_mode.h"

#include <windows.h>

#include "app/app_modes.h"
#include "app/command_line.h"
#include "channels/channel_report.h"
#include "channels/event_log_session.h"
#include "resources/resource.h"
#include "settings/app_settings.h"
#include "settings/config_store.h"
#include "settings/language_file.h"
#include "util/errors.h"
#include "util/strings.h"

namespace {

struct ExportSwitch {
    const wchar_t* text;
    int format;
};

// Matched without regard to case. A match only counts as a request when its format is non-zero,
// since FindExportRequest tests the format.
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
        // For example, "/sort ~Level" adds the key "Level" as descending, while "/sort Level" adds
        // it as ascending.
        const bool descending = specifier[0] == L'~';
        report.AddCommandLineSortKey(descending ? specifier + 1 : specifier, descending);
    }
}

bool FindExportRequest(const CommandLine& commandLine, ExportRequest* request)
{
    request->format = 0;
    request->file = L"";
    // The bound keeps a following argument for every switch, so a switch given last is ignored.
    // The break leaves only the inner loop, so "/stext a.txt /sjson b.json" ends with JSON into
    // b.json.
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

bool ExportFromCommandLine(const CommandLine& commandLine, int* exitCode)
{
    *exitCode = kExitOk;
    ExportRequest request;
    if (!FindExportRequest(commandLine, &request))
        return false;

    AppSettings settings;
    ChannelReport report(&settings);
    // Returns true even on failure: the export was asked for, so the window must not open.
    if (!report.Init()) {
        *exitCode = kExitExportFailed;
        return true;
    }
    ExportSettingsHooks hooks(report);
    // Settings come first; the command line's sort keys and columns are then applied on top of
    // them.
    LoadSaveSettings(settings, ConfigStore::Load, &hooks);

    AddSortKeys(commandLine, report);
    // Chosen columns are checked before anything is read or written: an
    // unknown one leaves no file behind.
    int chosen[kMaxReportColumns];
    int chosenCount = 0;
    const int columnsAt = commandLine.Find(L"/columns");
    if (columnsAt >= 0) {
        wchar_t unknown[256];
        chosenCount = report.ParseColumnList(commandLine.Argument(columnsAt + 1), chosen, kMaxReportColumns, unknown,
                                             256);
        // A count of 0 (nothing usable) prints the message with an empty name; a negative count
        // prints the unknown name ParseColumnList copied out.
        if (chosenCount <= 0) {
            wchar_t line[512];
            // _snwprintf leaves no terminator when it truncates, hence the explicit one on the
            // next line.
            _snwprintf(line, 511, Text(IDS_UNKNOWN_COLUMN), chosenCount < 0 ? unknown : L"");
            line[511] = L'\0';
            WriteErrorText(line);
            *exitCode = kExitExportFailed;
            return true;
        }
    }
    // The export is always of this computer: the data source is never stored.
    EventLogSession session;
    report.ClearItems();
    report.ScanChannels(session);
    // "/nosort" anywhere on the line keeps the scan's order.
    if (commandLine.Find(L"/nosort") < 0)
        report.SortItemsForExport();
    // After the scan: the quick filter's "visible columns" stay the window's.
    report.ChooseExportColumns(chosen, chosenCount);

    report.SetSaveFileEncoding(settings.saveFileEncoding);
    if (!report.SaveAllItems(request.file, request.format)) {
        // Read at once, before any other call can overwrite the thread's last error.
        const DWORD code = GetLastError();
        ShowErrorBox(nullptr, code);
        *exitCode = kExitExportFailed;
    }
    // The rows read before the failing path are written; the list is not whole.
    if (report.ScanError() != 0) {
        WriteErrorLine(report.ScanError());
        // A failed save keeps kExitExportFailed; the incomplete-scan code only replaces kExitOk.
        if (*exitCode == kExitOk)
            *exitCode = kExitScanIncomplete;
    }
    return true;
}
