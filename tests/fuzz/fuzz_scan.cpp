// Fuzz driver of the channel scan: every input is a state file of the
// stand-in service. The scan must list every path the service enumerates
// (cut as names are cut, equal names merged) and report a path it cannot
// read instead of ending the list there.
#include <stdio.h>
#include <wchar.h>

#include <set>
#include <string>

#include "channels/channel_report.h"
#include "channels/event_log_session.h"
#include "channels/event_log_api.h"
#include "fuzz_harness.h"
#include "settings/app_settings.h"
#include "util/strings.h"

namespace {

int g_stateCount = 0;

// The service's paths, read with a buffer that grows as the service asks.
struct Enumeration {
    std::vector<std::wstring> paths;
    DWORD error = 0;
};

Enumeration EnumerateDirectly()
{
    Enumeration result;
    EVT_HANDLE channels = eventlog::EvtOpenChannelEnum(nullptr, 0);
    if (!channels)
        return result;
    std::vector<wchar_t> buffer(16);
    for (;;) {
        DWORD used = 0;
        if (eventlog::EvtNextChannelPath(channels, static_cast<DWORD>(buffer.size()), buffer.data(), &used)) {
            result.paths.push_back(buffer.data());
            continue;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_INSUFFICIENT_BUFFER && used > buffer.size()) {
            buffer.resize(used);
            continue;
        }
        result.error = error == ERROR_NO_MORE_ITEMS ? 0 : error;
        break;
    }
    eventlog::EvtClose(channels);
    return result;
}

// The merge key of a path: cut as the record keeps it, A-Z folded.
std::wstring MergeKey(const std::wstring& path)
{
    std::wstring key = path.substr(0, wcslen(path.c_str()));
    if (key.size() > static_cast<size_t>(kChannelNameKeep - 1))
        key.resize(kChannelNameKeep - 1);
    for (wchar_t& ch : key)
        ch = FoldAsciiCase(ch);
    return key;
}

void FuzzScan(FuzzInput& input)
{
    // A new path for every input: the service reloads on a changed path.
    wchar_t name[32];
    swprintf(name, 32, L"\\state-%d.tsv", g_stateCount++ % 2);
    const std::wstring state = input.workFolder + name;
    if (!WriteBytesToFile(state, input.bytes))
        return;
    SetEnvironmentVariableW(L"EVTSIM_STATE", state.c_str());

    AppSettings settings;
    ChannelReport report(&settings);
    if (!report.Init())
        return;
    report.ScanChannels(EventLogSession());

    const Enumeration expected = EnumerateDirectly();
    std::set<std::wstring> keys;
    for (const std::wstring& path : expected.paths)
        keys.insert(MergeKey(path));
    std::set<std::wstring> listed;
    wchar_t cell[kReportTextChars];
    for (int i = 0; i < report.ItemCount(); ++i) {
        listed.insert(MergeKey(report.ChannelAt(i)->name));
        for (int column = 0; column < kChannelColumnCount; ++column)
            report.CellText(report.ItemAt(i), column, cell);
    }
    char text[160];
    if (listed != keys) {
        snprintf(text, sizeof(text), "scan: %d channels listed, the service enumerates %d distinct names",
                 static_cast<int>(listed.size()), static_cast<int>(keys.size()));
        input.problem = text;
    } else if (report.ScanError() != expected.error) {
        snprintf(text, sizeof(text), "scan: reported error %lu, the enumeration ended with %lu",
                 report.ScanError(), expected.error);
        input.problem = text;
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    return RunFuzzer(argc, argv, L"scan", &FuzzScan);
}
