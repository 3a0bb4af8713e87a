/*
 * Decides whether a command line is one for scripts, and checks and parses it into a ScriptRequest
 * before anything is read or changed. Every argument must be a switch known here. Change switches
 * get their value count from ChangeSwitchArguments, and the others from a local table. The walk
 * steps over each switch's values, so a value is never taken for a switch. Parsing stops at the
 * first problem and leaves a translated message.
 */
#include "app/cli/script_command_line.h"

#include <stdio.h>

#include "app/cli/command_line.h"
#include "channels/remote_login.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "util/errors.h"
#include "util/strings.h"

namespace {

// The switches besides the changes, with the values each takes.
struct ScriptSwitch {
    const wchar_t* text;
    int values;
};

// Only these switches and the change switches pass ParseScriptCommandLine; any other, such as
// /encoding, is refused there as unknown.
const ScriptSwitch kScriptSwitches[] = {
    {L"/stext", 1},    {L"/stab", 1},      {L"/stabular", 1},   {L"/scomma", 1},   {L"/shtml", 1},
    {L"/sverhtml", 1}, {L"/sxml", 1},      {L"/sjson", 1},      {L"/sort", 1},     {L"/nosort", 0},
    {L"/columns", 1},  {L"/nosaveload", 0}, {L"/computer", 1},  {L"/user", 1},     {L"/whatif", 0},
};

// Values after argument, or -1 when it is no switch of the command line.
int SwitchValues(const wchar_t* argument)
{
    // A nonzero result from ChangeSwitchArguments is both the sign of a change switch and its
    // value count.
    if (const int change = ChangeSwitchArguments(argument))
        return change;
    for (const ScriptSwitch& entry : kScriptSwitches) {
        if (EqualTextNoCase(argument, entry.text))
            return entry.values;
    }
    return -1;
}

}  // namespace

void FormatTextOf(int format, const wchar_t* first, const wchar_t* second, StringBuffer* out)
{
    wchar_t line[1024];
    _snwprintf(line, 1023, Text(format), first, second);
    line[1023] = L'\0';
    out->Assign(line);
}

void WriteErrorTextOf(int format, const wchar_t* first, const wchar_t* second)
{
    StringBuffer line;
    FormatTextOf(format, first, second, &line);
    WriteErrorText(line.Value());
}

bool IsThisComputer(const wchar_t* computer)
{
    // Only a lone dot counts; ".." or ".x" name some other computer.
    return computer[0] == L'.' && computer[1] == L'\0';
}

bool IsScriptCommandLine(const CommandLine& commandLine)
{
    ExportRequest request;
    // An export switch anywhere is enough; otherwise any change switch makes it a script command
    // line.
    if (FindExportRequest(commandLine, &request))
        return true;
    for (int i = 0; i < commandLine.Count(); ++i) {
        if (ChangeSwitchArguments(commandLine.Argument(i)) > 0)
            return true;
    }
    return false;
}

bool ParseScriptCommandLine(const CommandLine& commandLine, ScriptRequest* request, StringBuffer* problem)
{
    // The export is found by a scan of its own. The loop below only steps over the export switch
    // and its file.
    request->exports = FindExportRequest(commandLine, &request->exportRequest);
    for (int i = 0; i < commandLine.Count(); ++i) {
        const wchar_t* argument = commandLine.Argument(i);
        const int values = SwitchValues(argument);
        if (values < 0) {
            FormatTextOf(IDS_UNKNOWN_SWITCH, argument, L"", problem);
            return false;
        }
        // The last value's index must exist. For example, with 5 arguments, "/maxsize" at index 3
        // needs index 5 and is refused.
        if (i + values >= commandLine.Count()) {
            FormatTextOf(IDS_MISSING_VALUE, argument, L"", problem);
            return false;
        }
        const wchar_t* value = commandLine.Argument(i + 1);
        if (ChangeSwitchArguments(argument) > 0) {
            const wchar_t* changeValues[2] = {value, commandLine.Argument(i + 2)};
            ChannelChange change;
            if (!ParseChannelChange(argument, changeValues, &change)) {
                FormatTextOf(IDS_BAD_VALUE, argument, value, problem);
                return false;
            }
            // A failed Append ends the parse without a message in problem.
            if (!request->changes.Append(change))
                return false;
        } else if (EqualTextNoCase(argument, L"/computer")) {
            // An empty computer name is refused.
            if (!value[0]) {
                FormatTextOf(IDS_BAD_VALUE, argument, value, problem);
                return false;
            }
            if (!request->computers.Append(value))
                return false;
        } else if (EqualTextNoCase(argument, L"/user")) {
            wchar_t user[kUserNameChars];
            wchar_t domain[kUserNameChars];
            // user and domain only check that the value splits; the request keeps the whole value.
            if (!SplitUserName(value, user, domain, kUserNameChars)) {
                FormatTextOf(IDS_BAD_VALUE, argument, value, problem);
                return false;
            }
            // A later /user replaces an earlier one.
            request->user = value;
        } else if (EqualTextNoCase(argument, L"/whatif")) {
            request->whatIf = true;
        }
        // For example, "/maxsize 1024 Security" moves i onto "Security", and the loop's ++i goes
        // on to the next switch.
        i += values;
    }
    // /user needs at least one /computer, but /computer is fine without /user.
    if (request->user && request->computers.Count() == 0) {
        FormatTextOf(IDS_USER_NEEDS_COMPUTER, L"", L"", problem);
        return false;
    }
    return true;
}
