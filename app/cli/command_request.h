// The command line read once, left to right, into one request: what the
// program is to do and everything it needs for that. Every later step reads
// the request, never the arguments.
#pragma once

#include "app/cli/check_report.h"
#include "channels/channel_changes.h"
#include "util/containers.h"
#include "util/errors.h"

class CommandLine;

enum class RunMode {
    Window,            // the main window: no argument, window options alone, or a list of computers to read
    LanguageTemplate,  // /savelangfile: write the translation template and end
    EndAtOnce,         // /deleteregkey
    Help,              // /?: the usage text
    Script,            // any other command line: no window
};

// The most computers read at a time, and the number without /parallel.
constexpr int kMostParallel = 64;
constexpr int kDefaultParallel = 16;

struct SortKeyRequest {
    const wchar_t* column;  // a title or a 0-based position, "~" dropped
    bool descending;
};

struct CommandRequest {
    RunMode mode = RunMode::Window;
    // Script: what is wrong with the command line, as a string id with up
    // to two texts (DescribeProblem); 0 when nothing is.
    int problem = 0;
    const wchar_t* problemTexts[2] = {L"", L""};
    wchar_t problemError[kErrorTextChars] = {};  // "Error N: text" when a problem names one

    int exportFormat = 0;              // ExportFormat; 0 for no export
    const wchar_t* exportFile = L"";   // "" for standard output
    GrowArrayOf<SortKeyRequest> sortKeys{8};
    bool noSort = false;
    const wchar_t* columns = nullptr;  // /columns LIST, or null for the saved ones
    int encoding = -1;                 // SaveFileEncodingChoice, or -1 for the saved one
    bool plain = false;                // /plain: values for programs (ReportModel::plainValues)

    // /computer values and the names in /computers files, in command-line
    // order, "\\" dropped, each once (A-Z folded); "." is this computer.
    StringList computers;
    bool computersNamed = false;       // /computer or /computers given, even a file with no name
    // Window: /computers FILE, or /computer more than once, with /user and
    // window options only: the window opens on computers, as user.
    bool windowOnComputers = false;
    int parallel = kDefaultParallel;   // computers read at a time
    const wchar_t* user = nullptr;     // /user, or null
    GrowArrayOf<ChannelChange> changes{8};  // in command-line order
    const wchar_t* baselineFile = nullptr;      // /baseline, or null
    const wchar_t* saveBaselineFile = nullptr;  // /savebaseline, or null
    const wchar_t* saveBaselinePattern = L"";
    bool whatIf = false;
    bool atRisk = false;               // /atrisk: only the channels at risk, listed without an export
    int planDays = 0;                  // /plan: KeepDays for every channel, checked; 0 for none
    int keepDays = -1;                 // /keepdays: the warning span of this run, or -1 for the saved one
    CheckFormat check = CheckFormat::None;  // /check: judged and written for a monitoring system
    bool noSaveLoad = false;

    bool Exports() const { return exportFormat != 0; }
    bool Changes() const { return changes.Count() > 0; }
    bool AppliesBaseline() const { return baselineFile != nullptr; }
    // A baseline file or /plan: the turns check (or apply) a baseline.
    bool UsesBaseline() const { return AppliesBaseline() || planDays > 0; }
    bool Checks() const { return check != CheckFormat::None; }
    bool SavesBaseline() const { return saveBaselineFile != nullptr; }
};

// Fills request from the parsed arguments, whose texts it points into: they
// must outlive it. Each switch takes its values as they stand, even one that
// looks like a switch, except a file or folder: a switch there is a missing
// value. False for a command-line run whose command line is wrong or asks
// for nothing, or for a window on computers whose list cannot be read or is
// too long for the window (request->problem says why): nothing may then be
// read or changed.
bool ParseCommandRequest(const CommandLine& commandLine, CommandRequest* request);

// The translated line that names the request's problem.
void DescribeProblem(const CommandRequest& request, StringBuffer* out);

// "." names this computer.
bool IsThisComputer(const wchar_t* computer);
