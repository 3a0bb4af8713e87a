// The peak memory of one command-line run, measured in the process that runs
// it. Run by tools/bench-memory, not part of the test suite.
//   bench_memory.exe SWITCHES...      the program's own run of SWITCHES
//   bench_memory.exe --bare [NAME...] the same service calls with nothing kept
//                                     (this computer, or each NAME)
// Prints one line on standard error:
//   heap_peak=BYTES peak_working_set=BYTES peak_pagefile=BYTES exit=CODE
// heap_peak: the most the program's own code (everything linked into this
// driver, not the stand-in's DLL) held at once from malloc, calloc, realloc
// and operator new, counted by wrapping those calls at link time.
// peak_working_set: the whole process as the system sees it, the stand-in
// service included: it lives in this process and holds its whole state
// file, which the bare run measures.
#include <windows.h>
#include <psapi.h>
#include <winevt.h>

#include <malloc.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "app/app_modes.h"
#include "channels/channel_reader.h"
#include "channels/event_log_api.h"
#include "channels/log_file_lookup.h"
#include "ui/common_controls.h"

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);
}

namespace {

long long heapNow = 0;
long long heapPeak = 0;

void HeapGrew(long long bytes)
{
    const long long now = __atomic_add_fetch(&heapNow, bytes, __ATOMIC_SEQ_CST);
    long long peak = __atomic_load_n(&heapPeak, __ATOMIC_SEQ_CST);
    while (now > peak && !__atomic_compare_exchange_n(&heapPeak, &peak, now, false, __ATOMIC_SEQ_CST,
                                                      __ATOMIC_SEQ_CST)) {
    }
}

}  // namespace

// The blocks' real sizes (_msize), so that a free takes back what its
// allocation counted.
extern "C" void* __wrap_malloc(size_t size)
{
    void* block = __real_malloc(size);
    if (block)
        HeapGrew(static_cast<long long>(_msize(block)));
    return block;
}

extern "C" void* __wrap_calloc(size_t count, size_t size)
{
    void* block = __real_calloc(count, size);
    if (block)
        HeapGrew(static_cast<long long>(_msize(block)));
    return block;
}

extern "C" void* __wrap_realloc(void* block, size_t size)
{
    const long long before = block ? static_cast<long long>(_msize(block)) : 0;
    void* moved = __real_realloc(block, size);
    if (moved)
        HeapGrew(static_cast<long long>(_msize(moved)) - before);
    else if (block && size == 0)
        HeapGrew(-before);
    return moved;
}

extern "C" void __wrap_free(void* block)
{
    if (block)
        HeapGrew(-static_cast<long long>(_msize(block)));
    __real_free(block);
}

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
        code = RunProgram(Arguments());
    }
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    fwprintf(stderr, L"heap_peak=%lld peak_working_set=%llu peak_pagefile=%llu exit=%d\n",
             __atomic_load_n(&heapPeak, __ATOMIC_SEQ_CST), static_cast<unsigned long long>(counters.PeakWorkingSetSize),
             static_cast<unsigned long long>(counters.PeakPagefileUsage), code);
    return code;
}
