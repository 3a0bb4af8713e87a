// Times the channel scan, the list refresh and the command-line export (scan,
// sort and JSON written to a file) against the stand-in service, next to the
// bare cost of the same service calls and file lookups.
//   bench_scan.exe STATE-FILE [REPEATS]
// Prints one line of key=value pairs. Run by tools/bench-scan.
#include <windows.h>
#include <commctrl.h>
#include <winevt.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include "channels/channel_report.h"
#include "channels/channel_scan.h"
#include "channels/log_file_lookup.h"
#include "channels/event_log_api.h"
#include "channels/event_log_session.h"
#include "report/ui/report_list.h"
#include "settings/app_settings.h"
#include "tests/support/timing.h"

namespace {

// The same service calls and file lookups as one scan, with nothing kept;
// *filesMs receives the part spent on the file lookups.
int BareScan(double* filesMs)
{
    *filesMs = 0;
    // The count of channels the walk visited. wmain later divides by it to give times per channel.
    int channels = 0;
    EVT_HANDLE list = eventlog::EvtOpenChannelEnum(nullptr, 0);
    if (!list)
        return 0;
    // These buffers are static, so their size does not count against the stack. Their contents
    // carry over from one channel to the next.
    static wchar_t path[kChannelPathChars];
    static BYTE property[kPropertyBufferBytes + 16];
    DWORD used = 0;
    // One character less than the buffer is offered, leaving room for a terminator.
    while (eventlog::EvtNextChannelPath(list, kChannelPathChars - 1, path, &used)) {
        ++channels;
        wchar_t logFile[kLogFilePathChars] = {};
        EVT_HANDLE config = eventlog::EvtOpenChannelConfig(nullptr, path, 0);
        if (config) {
            // Properties are read in this fixed order, and each one's value is only inspected,
            // never kept.
            const int ids[] = {0, 1, 2, 4, 6, 7, 8, 9, 3};
            for (int id : ids) {
                // Zeroing the first 16 bytes clears the value's pointer field, so a failed read is
                // not mistaken for the previous property's string.
                memset(property, 0, 16);
                eventlog::EvtGetChannelConfigProperty(config, static_cast<EVT_CHANNEL_CONFIG_PROPERTY_ID>(id), 0,
                                                      kPropertyBufferBytes, reinterpret_cast<PEVT_VARIANT>(property),
                                                      &used);
                const EVT_VARIANT* value = reinterpret_cast<const EVT_VARIANT*>(property);
                // Only id 9's string is expanded into logFile; that path is then looked up as a
                // file below.
                if (id == 9 && value->StringVal)
                    ExpandEnvironmentStringsW(value->StringVal, logFile, kLogFilePathChars);
            }
            eventlog::EvtClose(config);
        }
        EVT_HANDLE log = eventlog::EvtOpenLog(nullptr, path, EvtOpenChannelPath);
        if (log) {
            EVT_VARIANT value = {};
            eventlog::EvtGetLogInfo(log, EvtLogNumberOfLogRecords, sizeof(value), &value, &used);
            eventlog::EvtGetLogInfo(log, EvtLogOldestRecordNumber, sizeof(value), &value, &used);
            eventlog::EvtClose(log);
        }
        WIN32_FIND_DATAW entry;
        // Only the file lookup is timed into *filesMs, so the result splits service calls from
        // file lookups. A channel with no path still adds its near-zero time.
        const double t = Now();
        if (logFile[0])
            FindLogFile(logFile, &entry);
        *filesMs += Now() - t;
    }
    eventlog::EvtClose(list);
    return channels;
}

// The fastest of the repeats. Starting at 1e300 means the first Take always wins; with zero
// repeats the printed value stays 1e300.
struct Best {
    double value = 1e300;
    void Take(double v)
    {
        if (v < value)
            value = v;
    }
};

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        fwprintf(stderr, L"usage: bench_scan STATE-FILE [REPEATS]\n");
        return 2;
    }
    // _wtoi returns 0 for text that is not a number, so the loop below then runs no rounds.
    const int repeats = argc > 2 ? _wtoi(argv[2]) : 3;

    // One folder per state file: how many files share a folder changes the
    // cost of a lookup.
    wchar_t logs[MAX_PATH];
    GetTempPathW(MAX_PATH, logs);
    wcscat(logs, L"tm-bench-logs");
    CreateDirectoryW(logs, nullptr);
    // wcsrchr keeps the backslash, so the state file's own name becomes a subfolder. For example,
    // C:\s\big.state gives tm-bench-logs\big.state; a name without a backslash falls back to
    // \state.
    const wchar_t* stateName = wcsrchr(argv[1], L'\\');
    wcscat(logs, stateName ? stateName : L"\\state");
    CreateDirectoryW(logs, nullptr);
    // Both variables are set in this process before Bind loads the library and before the log
    // files are created.
    SetEnvironmentVariableW(L"TM_BENCH_LOGS", logs);
    SetEnvironmentVariableW(L"EVTSIM_STATE", argv[1]);

    // Only a library that exports EvtSimCreateLogFiles can create the log files, so without that
    // export the run stops with exit code 1.
    HMODULE stand_in = eventlog::Bind().module;
    auto create = stand_in ? reinterpret_cast<BOOL(WINAPI*)()>(
                                 reinterpret_cast<void*>(GetProcAddress(stand_in, "EvtSimCreateLogFiles")))
                           : nullptr;
    if (!create) {
        fwprintf(stderr, L"bench_scan: the stand-in wevtapi.dll is not installed\n");
        return 1;
    }
    const double createStart = Now();
    // A failure here is reported, but timing goes on with whatever files exist.
    if (!create())
        fwprintf(stderr, L"bench_scan: some log files could not be created (error %lu)\n", GetLastError());
    const double createMs = Now() - createStart;

    INITCOMMONCONTROLSEX init = {sizeof(init), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&init);
    HWND frame = CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW, 0, 0, 1000, 700, nullptr, nullptr,
                                 nullptr, nullptr);
    // An owner-data report view parented to a hidden frame, so ReportList refreshes a real control
    // without anything shown.
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0, 1000, 700, frame,
                                nullptr, nullptr, nullptr);

    wchar_t exportPath[MAX_PATH];
    GetTempPathW(MAX_PATH, exportPath);
    wcscat(exportPath, L"tm-bench-export.json");

    AppSettings settings;
    Best bare, bareFiles, first, finalRefresh, rescan, plainRefresh, linearMerge, exported, exportScan, exportSort,
        exportWrite;
    int channels = 0;
    int items = 0;
    for (int round = 0; round < repeats; ++round) {
        double t = Now();
        double filesMs = 0;
        channels = BareScan(&filesMs);
        bare.Take(Now() - t);
        bareFiles.Take(filesMs);

        // A fresh report each round, so the first scan starts from no items.
        ChannelReport report(&settings);
        report.Init();
        ReportList rows(report);
        rows.Attach(list, 1);
        rows.InsertColumns();
        rows.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER, true);
        // The window's full reload.
        rows.SetRedraw(false);
        // Items and rows are cleared before the timed scan, as in the window's full reload.
        report.ClearItems();
        rows.DeleteAllRows();
        t = Now();
        report.ScanChannels(EventLogSession());
        first.Take(Now() - t);
        t = Now();
        rows.Refresh(true);
        finalRefresh.Take(Now() - t);
        rows.SetRedraw(true);
        items = report.ItemCount();

        // F5: scan and merge into the items, then a plain refresh.
        t = Now();
        // The second scan on the same report merges into items it already holds, which is the cost
        // measured as rescan.
        report.ScanChannels(EventLogSession());
        rescan.Take(Now() - t);
        t = Now();
        rows.Refresh(false);
        plainRefresh.Take(Now() - t);

        // What a merge by linear search in array order would cost.
        t = Now();
        // One FindItem per existing item gives the cost of looking every item up in array order.
        for (int i = 0; i < report.ItemCount(); ++i)
            report.FindItem(report.ItemAt(i));
        linearMerge.Take(Now() - t);

        SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        // LVM_DELETECOLUMN returns nonzero while a column 0 existed, so this empties the columns
        // and the next round's InsertColumns starts from none.
        while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
        }

        // The command-line export's steps, without a window.
        ChannelReport exporting(&settings);
        // If Init fails, the export steps are skipped and their Best values stay at 1e300.
        if (exporting.Init()) {
            const double start = Now();
            exporting.ScanChannels(EventLogSession());
            const double scanned = Now();
            exporting.SortItemsForExport();
            const double sorted = Now();
            exporting.SaveAllItems(exportPath, kFormatJson);
            const double written = Now();
            exported.Take(written - start);
            exportScan.Take(scanned - start);
            exportSort.Take(sorted - scanned);
            exportWrite.Take(written - sorted);
        }
    }
    // Every round wrote the same export path, so only one file is left to remove.
    DeleteFileW(exportPath);
    DestroyWindow(frame);

    // Turns milliseconds per scan into microseconds per channel: 50 ms over 500 channels gives 50
    // × 2 = 100 µs. The channel count comes from the last bare scan, and zero channels gives 0.
    const double per = channels > 0 ? 1000.0 / channels : 0;
    // export_per_bare is the full export's time as a multiple of the bare calls; it is printed as
    // 0 when the bare time is 0.
    wprintf(L"channels=%d items=%d create_files_ms=%.1f bare_ms=%.1f bare_files_ms=%.1f scan_ms=%.1f final_refresh_ms=%.1f "
            L"rescan_ms=%.1f plain_refresh_ms=%.1f linear_merge_ms=%.1f "
            L"bare_us_per_channel=%.1f scan_us_per_channel=%.1f rescan_us_per_channel=%.1f "
            L"final_refresh_us_per_channel=%.1f export_ms=%.1f export_scan_ms=%.1f export_sort_ms=%.1f "
            L"export_write_ms=%.1f export_per_bare=%.3f\n",
            channels, items, createMs, bare.value, bareFiles.value, first.value, finalRefresh.value, rescan.value, plainRefresh.value,
            linearMerge.value, bare.value * per, first.value * per, rescan.value * per, finalRefresh.value * per,
            exported.value, exportScan.value, exportSort.value, exportWrite.value,
            bare.value > 0 ? exported.value / bare.value : 0.0);
    return 0;
}
