// Benchmark driver for tools/bench-export: bench_export FOLDER [COMPUTER]
// Runs the command-line export's steps in-process on the stand-in service's
// channels: one scan and sort, then every format written twice, to the file
// FOLDER\outN and to standard output. With COMPUTER, the channels of that
// remote computer, through a session opened as the window opens it (the
// command line exports only this computer's); service_statistics_e2e.py
// reads those files. Prints the time of each step to
// standard error: "scan items=N scan_ms=S sort_ms=T", then per export
// "write format=F target=file|stdout ok=1 write_ms=W".
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

#include "channels/channel_report.h"
#include "channels/event_log_session.h"
#include "settings/app_settings.h"
#include "tests/support/timing.h"

namespace {

double TimedExport(ChannelReport& report, const wchar_t* path, int format, int* ok)
{
    const double start = Now();
    *ok = report.SaveAllItems(path, format);
    return Now() - start;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        fwprintf(stderr, L"usage: bench_export FOLDER [COMPUTER]\n");
        return 2;
    }
    AppSettings settings;
    ChannelReport report(&settings);
    if (!report.Init())
        return 3;
    EventLogSession session;
    if (argc > 2) {
        if (const DWORD code = session.OpenRemote(argv[2])) {
            fwprintf(stderr, L"EvtOpenSession: error %lu\n", code);
            return 3;
        }
    }

    const double start = Now();
    report.ScanChannels(session);
    const double scanned = Now();
    report.SortItemsForExport();
    const double sorted = Now();
    fwprintf(stderr, L"scan items=%d scan_ms=%.1f sort_ms=%.1f\n", report.ItemCount(), scanned - start,
             sorted - scanned);

    report.SetSaveFileEncoding(settings.saveFileEncoding);
    int failures = 0;
    for (int format = kFormatText; format <= kFormatJson; ++format) {
        wchar_t path[MAX_PATH];
        _snwprintf(path, MAX_PATH - 1, L"%ls\\out%d", argv[1], format);
        path[MAX_PATH - 1] = L'\0';
        int ok = 0;
        double ms = TimedExport(report, path, format, &ok);
        failures += !ok;
        fwprintf(stderr, L"write format=%d target=file ok=%d write_ms=%.1f\n", format, ok, ms);
        ms = TimedExport(report, L"", format, &ok);
        failures += !ok;
        fwprintf(stderr, L"write format=%d target=stdout ok=%d write_ms=%.1f\n", format, ok, ms);
        fflush(stderr);
    }
    return failures ? 1 : 0;
}
