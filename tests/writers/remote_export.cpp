// Driver of service_statistics_e2e.py: remote_export COMPUTER FOLDER
// The command line exports only this computer's channels, so this lists a
// remote computer's as the window does after the data source dialog (a
// session opened with the computer's name) and writes every export format,
// in scan order, to FOLDER\outN, N the format's number.
// Exit code 0; 1 when an export failed; 2 for wrong arguments; 3 when the
// list or the session could not be set up (the error on standard error).
#include <windows.h>
#include <winevt.h>

#include <stdio.h>
#include <wchar.h>

#include "channels/channel_report.h"
#include "channels/event_log_api.h"
#include "settings/app_settings.h"
#include "util/strings.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        fwprintf(stderr, L"usage: remote_export COMPUTER FOLDER\n");
        return 2;
    }
    AppSettings settings;
    ChannelReport report;
    if (!report.Init(nullptr, 0))
        return 3;
    DataSource& source = settings.dataSource;
    source.mode = DataSource::kRemote;
    CopyBounded(source.computerName, argv[1], kComputerNameChars);
    EVT_RPC_LOGIN login = {};
    login.Server = source.computerName;
    login.Flags = EvtRpcLoginAuthDefault;
    EventLogHandle session(eventlog::EvtOpenSession(EvtRpcLogin, &login, 0, 0));
    if (!session) {
        fwprintf(stderr, L"EvtOpenSession: error %lu\n", GetLastError());
        return 3;
    }
    source.session = session.Get();
    report.LoadItems();

    report.SetSaveFileEncoding(settings.saveFileEncoding);
    int failures = 0;
    for (int format = kFormatText; format <= kFormatJson; ++format) {
        wchar_t path[MAX_PATH];
        _snwprintf(path, MAX_PATH - 1, L"%ls\\out%d", argv[2], format);
        path[MAX_PATH - 1] = L'\0';
        if (!report.SaveAllItems(path, format)) {
            fwprintf(stderr, L"format %d: not written\n", format);
            ++failures;
        }
    }
    source.session = nullptr;
    return failures ? 1 : 0;
}
