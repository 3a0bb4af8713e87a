// The command-line export: scan the channels, sort them and write them to a
// file or to standard output, without any window.
#pragma once

class CommandLine;
class ReportModel;

// The export a command line asks for.
struct ExportRequest {
    int format;          // ExportFormat; 0 when no export switch was found
    const wchar_t* file; // the argument after the switch; empty: standard output
};

// Looks at the arguments from the first to the second-to-last: each export
// switch sets the format and takes the next argument as the file; a later
// switch replaces an earlier one. Returns whether one was found.
bool FindExportRequest(const CommandLine& commandLine, ExportRequest* request);

// Every "/sort" adds the next argument as a sort key of report; a leading
// "~" makes it descending.
void AddSortKeys(const CommandLine& commandLine, ReportModel& report);

// Runs the export when the command line asks for one: returns false when it
// does not (the window opens instead). exitCode: kExitOk, or
// kExitExportFailed when the output could not be created or written (the
// error box has been shown then).
bool ExportFromCommandLine(const CommandLine& commandLine, int* exitCode);
