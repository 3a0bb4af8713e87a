// Fuzz driver of the settings store: every input is a settings file. The
// command-line export reads it (columns, sort keys, encoding, filters) and
// writes the stand-in's channels; the settings are saved again and read
// back; and the input as text is decoded as a hex value from a guarded page.
#include <string>

#include "app/app_modes.h"
#include "app/cli/command_line.h"
#include "app/cli/command_request.h"
#include "fuzz_harness.h"
#include "settings/app_settings.h"
#include "settings/config_store.h"

namespace {

const char kChannels[] =
    "name\tpublisher\tmaxSize\trecords\n"
    "Application\tApp\t20971520\t12\n"
    "System\t\t1052672\t-\n"
    "Microsoft-Windows-Kernel-Boot/Operational\tKernel\t0\t3\n";

bool g_stateWritten = false;

void FuzzSettings(FuzzInput& input)
{
    if (!g_stateWritten) {
        const std::wstring state = input.workFolder + L"\\state.tsv";
        WriteBytesToFile(state, Bytes(kChannels, kChannels + sizeof(kChannels) - 1));
        SetEnvironmentVariableW(L"EVTSIM_STATE", state.c_str());
        g_stateWritten = true;
    }
    // The export reads the settings file beside the program.
    wchar_t settingsFile[kConfigPathChars];
    if (!SettingsFileName(settingsFile) || !WriteBytesToFile(settingsFile, input.bytes))
        return;
    const std::wstring output = input.workFolder + L"\\settings.csv";
    CommandLine commandLine;
    commandLine.Parse((L"/scomma \"" + output + L"\"").c_str());
    CommandRequest request;
    if (!ParseCommandRequest(commandLine, &request) || request.mode != RunMode::Script) {
        input.problem = "settings: the export's command line was refused";
        return;
    }
    const int exitCode = RunCommandRequest(request);
    if (exitCode != kExitOk)
        input.problem = "settings: the export ended with " + std::to_string(exitCode);

    const std::wstring copy = input.workFolder + L"\\copy.cfg";
    {
        AppSettings first;
        LoadSaveSettings(first, ConfigStore::Load, nullptr, settingsFile);
        LoadSaveSettings(first, ConfigStore::Save, nullptr, copy.c_str());
    }
    AppSettings second;
    LoadSaveSettings(second, ConfigStore::Load, nullptr, copy.c_str());
    DeleteFileW(copy.c_str());
    DeleteFileW(settingsFile);

    unsigned char bytes[kMaxBlobBytes];
    DecodeHexBytes(input.guarded.PlaceText(InputAsText(input.bytes).substr(0, 3 * kMaxBlobBytes + 8)), bytes,
                   kMaxBlobBytes);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    return RunFuzzer(argc, argv, L"settings", &FuzzSettings);
}
