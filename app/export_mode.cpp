#include "app/export_mode.h"

#include <windows.h>

#include "app/app_modes.h"
#include "app/command_line.h"
#include "channels/channel_report.h"
#include "settings/app_settings.h"
#include "settings/config_store.h"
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
    explicit ExportSettingsHooks(ReportView& report) : report_(report) {}
    void LoadSaveColumns(ConfigStore& store) override { report_.LoadSaveColumns(store); }

private:
    ReportView& report_;
};

} // namespace

void AddSortKeys(const CommandLine& commandLine, ReportView& report)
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

bool ExportFromCommandLine(const CommandLine& commandLine, int* exitCode)
{
    *exitCode = kExitOk;
    ExportRequest request;
    if (!FindExportRequest(commandLine, &request))
        return false;

    // The channel list reads its view filters through the global settings.
    AppSettings settings;
    ChannelReport report;
    if (!report.Init(nullptr, 0)) {
        *exitCode = kExitExportFailed;
        return true;
    }
    ExportSettingsHooks hooks(report);
    LoadSaveSettings(settings, ConfigStore::Load, &hooks);

    AddSortKeys(commandLine, report);
    HCURSOR previousCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    report.ClearItems();
    report.LoadItems();
    if (commandLine.Find(L"/nosort") < 0)
        report.SortItemsForExport();
    SetCursor(previousCursor);

    report.SetSaveFileEncoding(settings.saveFileEncoding);
    if (!report.SaveAllItems(request.file, request.format))
        *exitCode = kExitExportFailed;
    // The rows read before the failing path are written; the list is not whole.
    if (report.ScanError() != 0) {
        WriteErrorLine(report.ScanError());
        if (*exitCode == kExitOk)
            *exitCode = kExitScanIncomplete;
    }
    return true;
}
