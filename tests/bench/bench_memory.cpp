// The peak memory of one command-line run, measured in the process that runs
// it. Run by tools/bench-memory, not part of the test suite.
//   bench_memory.exe SWITCHES...      the program's own run of SWITCHES
//   bench_memory.exe --bare [NAME...] the same service calls with nothing kept
//                                     (this computer, or each NAME)
// Prints one line on standard error:
//   peak_working_set=BYTES peak_pagefile=BYTES exit=CODE
// The stand-in service lives in this process and holds its whole state file;
// the bare run measures that share, so that the difference is the program's.
#include <windows.h>
#include <psapi.h>
#include <winevt.h>

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "app/app_modes.h"
#include "channels/channel_reader.h"
#include "channels/event_log_api.h"
#include "channels/log_file_lookup.h"
#include "ui/common_controls.h"

namespace {

// The command line after the program's own name.
const wchar_t* Arguments()
{
    const wchar_t* text = GetCommandLineW();
    if (*text == L'"') {
        ++text;
        while (*text && *text != L'"')
            ++text;
        if (*text)
            ++text;
    } else {
        while (*text && *text != L' ' && *text != L'\t')
            ++text;
    }
    while (*text == L' ' || *text == L'\t')
        ++text;
    return text;
}

// Every call a scan makes for each channel of one computer, keeping nothing.
void BareWalk(EVT_HANDLE session, const wchar_t* computer)
{
    EVT_HANDLE list = eventlog::EvtOpenChannelEnum(session, 0);
    if (!list)
        return;
    static wchar_t path[kChannelPathChars];
    static BYTE property[kPropertyBufferBytes + 16];
    DWORD used = 0;
    while (eventlog::EvtNextChannelPath(list, kChannelPathChars - 1, path, &used)) {
        wchar_t logFile[kLogFilePathChars] = {};
        EVT_HANDLE config = eventlog::EvtOpenChannelConfig(session, path, 0);
        if (config) {
            for (int id = 0; id <= 11; ++id) {
                memset(property, 0, 16);
                eventlog::EvtGetChannelConfigProperty(config, static_cast<EVT_CHANNEL_CONFIG_PROPERTY_ID>(id), 0,
                                                      kPropertyBufferBytes, reinterpret_cast<PEVT_VARIANT>(property),
                                                      &used);
                const EVT_VARIANT* value = reinterpret_cast<const EVT_VARIANT*>(property);
                if (id == EvtChannelLoggingConfigLogFilePath && value->StringVal)
                    ExpandEnvironmentStringsW(value->StringVal, logFile, kLogFilePathChars);
            }
            eventlog::EvtClose(config);
        }
        EVT_HANDLE log = eventlog::EvtOpenLog(session, path, EvtOpenChannelPath);
        if (log) {
            const EVT_LOG_PROPERTY_ID ids[] = {EvtLogNumberOfLogRecords, EvtLogOldestRecordNumber, EvtLogFileSize,
                                               EvtLogCreationTime, EvtLogLastWriteTime};
            for (EVT_LOG_PROPERTY_ID id : ids) {
                EVT_VARIANT value = {};
                eventlog::EvtGetLogInfo(log, id, sizeof(value), &value, &used);
            }
            eventlog::EvtClose(log);
        }
        wchar_t remote[kRemoteFilePathChars];
        const wchar_t* lookup = logFile;
        if (computer) {
            BuildRemoteFilePath(computer, logFile, remote);
            lookup = remote;
        }
        WIN32_FIND_DATAW entry;
        if (lookup[0])
            FindLogFile(lookup, &entry);
    }
    eventlog::EvtClose(list);
}

int Bare(int argc, wchar_t** argv)
{
    if (argc <= 2) {
        BareWalk(nullptr, nullptr);
        return 0;
    }
    for (int i = 2; i < argc; ++i) {
        EVT_RPC_LOGIN login = {};
        login.Server = argv[i];
        EVT_HANDLE session = eventlog::EvtOpenSession(EvtRpcLogin, &login, 0, 0);
        if (!session)
            continue;
        BareWalk(session, argv[i]);
        eventlog::EvtClose(session);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    int code;
    if (argc > 1 && wcscmp(argv[1], L"--bare") == 0) {
        code = Bare(argc, argv);
    } else {
        if (!InitCommonControlClasses())
            return 1;
        code = RunProgram(Arguments(), SW_SHOWNORMAL);
    }
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    fwprintf(stderr, L"peak_working_set=%llu peak_pagefile=%llu exit=%d\n",
             static_cast<unsigned long long>(counters.PeakWorkingSetSize),
             static_cast<unsigned long long>(counters.PeakPagefileUsage), code);
    return code;
}
