// The command line for scripts: change channels, then scan them, sort them
// and write them to a file or to standard output, without any window.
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

// Runs the command line for scripts when it is one (IsScriptCommandLine):
// the channel changes, then the export, on this computer, the saved data
// source's or every /computer. Returns false when it is none (the window
// opens instead). exitCode: kExitOk; kExitExportFailed for a bad command
// line (nothing read or changed) or an output that could not be created or
// written (the error box has been shown then); kExitScanIncomplete when a
// computer could not be read, a channel path or a change failed or no
// password was given; else kExitNoChannelMatched when a pattern took no
// channel.
bool ExportFromCommandLine(const CommandLine& commandLine, int* exitCode);
