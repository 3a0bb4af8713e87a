// The command line for scripts: an export, the computers it reads, the
// account for them and the channel changes, checked as a whole before
// anything is read or changed.
#pragma once

#include "app/cli/export_mode.h"
#include "channels/channel_changes.h"
#include "util/containers.h"

class CommandLine;

struct ScriptRequest {
    bool exports = false;
    ExportRequest exportRequest = {0, L""};
    GrowArrayOf<const wchar_t*> computers;  // "/computer" values in order; "." is this computer
    const wchar_t* user = nullptr;           // "/user" value, or null
    GrowArrayOf<ChannelChange> changes{8};   // in command-line order
    bool whatIf = false;
};

// Whether the command line is one for scripts: an export switch with its
// file, or a change switch. Otherwise the window opens as before.
bool IsScriptCommandLine(const CommandLine& commandLine);

// Walks every argument: each switch takes its values, and an unknown
// switch, a stray argument, a missing or invalid value or "/user" without
// "/computer" is refused with its translated message in problem. The
// request's texts point into commandLine.
bool ParseScriptCommandLine(const CommandLine& commandLine, ScriptRequest* request, StringBuffer* problem);

// "." names this computer.
bool IsThisComputer(const wchar_t* computer);

// The translated text format with up to two texts filled in, cut at 1023
// characters; and the same as a line on standard error.
void FormatTextOf(int format, const wchar_t* first, const wchar_t* second, StringBuffer* out);
void WriteErrorTextOf(int format, const wchar_t* first, const wchar_t* second = L"");
