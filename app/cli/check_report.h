// /check: what a run found, judged and written as a monitoring system reads
// it, the plugin output of Nagios and its kin or the JSON of a PRTG sensor.
// No service here: the run fills the findings.
#pragma once

#include <stdint.h>

#include "util/containers.h"

class ChannelReport;

enum class CheckFormat { None, Nagios, Prtg };

// The monitoring systems' states, which are also the plugin's exit codes.
enum class CheckState { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

// The most bytes of the first line that NRPE and NSClient++ pass on.
constexpr int kCheckFirstLineBytes = 1024;
// The most characters of a PRTG sensor's message.
constexpr int kPrtgTextChars = 2000;

struct CheckFindings {
    // "COMPUTER CHANNEL" (or the channel alone on this computer) of each.
    StringList atRisk;
    StringList differs;      // from the baseline, or a required channel missing
    StringList shortOfPlan;  // cannot keep the days KeepDays or /plan ask
    StringList failedComputers;
    int computers = 0;
    int channels = 0;        // read, on every computer
    // The shortest History of an enabled, full log, in seconds; -1 for none.
    int64_t shortestHistory = -1;
    // The lines of the findings as the other switches write them.
    StringList lines;
    // Why nothing could be judged: a wrong command line or baseline file.
    const wchar_t* problem = nullptr;
};

// Adds "COMPUTER CHANNEL" to names, or the channel alone for a computer that
// was not named (null).
void AddLogName(StringList* names, const wchar_t* computer, const wchar_t* channel);

// Counts the channels of a computer's reading and keeps the shortest History
// of its enabled, full logs.
void NoteChannelsRead(ChannelReport& report, CheckFindings* findings);

// A log at risk is critical whatever else was found; a computer that could
// not be read hides what it holds, so it outranks a warning.
CheckState CheckStateOf(const CheckFindings& findings);

// The plugin output: "TALLOWMERE STATE - SUMMARY | PERFDATA" within
// kCheckFirstLineBytes of UTF-8, the summary cut and never the performance
// data, then the lines; "\n" after each.
void FormatNagiosCheck(const CheckFindings& findings, StringBuffer* out);

// {"prtg":{"result":[...],"text":"..."}}, or the error form for Unknown.
void FormatPrtgCheck(const CheckFindings& findings, StringBuffer* out);

// The format /check names: "nagios" or "prtg", any case; None for others.
CheckFormat CheckFormatOfWord(const wchar_t* word);

// Writes the check to standard output in UTF-8 without a byte-order mark,
// as monitoring agents read bytes, and returns the exit code: the state for
// Nagios, 0 for PRTG, which reads the state from the JSON.
int WriteCheck(CheckFormat format, const CheckFindings& findings);
