/*
 * Reads the parsed arguments left to right into a CommandRequest. ParseCommandRequest looks up
 * each argument with FindSwitch and hands it, with its values, to TakeSwitch. Only the first
 * problem found is recorded, through NoteProblem. Afterwards it chooses the run mode from the
 * kinds of switches seen and checks what that mode needs. The request keeps pointers into the
 * CommandLine's texts and into its own problemError buffer, which DescribeProblem turns into one
 * translated line.
 */
#include "app/cli/command_request.h"

#include "app/cli/command_line.h"
#include "app/cli/output_lines.h"
#include "app/cli/switch_table.h"
#include "channels/channel_text.h"
#include "channels/computer_list.h"
#include "channels/remote_login.h"
#include "channels/retention_plan.h"
#include "report/export_output.h"
#include "resources/resource.h"
#include "util/errors.h"
#include "util/strings.h"

namespace {

struct EncodingWord {
    const wchar_t* word;
    int encoding;
};

// The /encoding words, matched without regard to case.
const EncodingWord kEncodingWords[] = {
    {L"utf8", kSaveEncodingUtf8},
    {L"utf8nobom", kSaveEncodingUtf8NoBom},
    {L"utf16", kSaveEncodingUtf16},
    {L"ansi", kSaveEncodingAnsi},
};

// Returns the switch text to name in messages, or "" when the table has no switch of that kind.
const wchar_t* SwitchText(SwitchKind kind)
{
    for (int i = 0; i < SwitchCount(); ++i) {
        if (SwitchAt(i).kind == kind)
            return SwitchAt(i).text;
    }
    return L"";
}

// The first problem found is the one reported.
void NoteProblem(CommandRequest* request, int format, const wchar_t* first, const wchar_t* second = L"")
{
    if (request->problem != 0)
        return;
    request->problem = format;
    request->problemTexts[0] = first;
    request->problemTexts[1] = second;
}

// A computer as typed, each once (AddComputerName). False when nothing is
// left of the name or memory runs out.
bool AddComputer(const wchar_t* typed, CommandRequest* request)
{
    return AddComputerName(typed, &request->computers) > 0;
}

// The computers of a list file; a file that cannot be read is the run's
// problem, named with its error.
void AddComputerList(const wchar_t* path, CommandRequest* request)
{
    int found = 0;
    // found counts only this file's names, because request->computers may already hold names from
    // earlier switches.
    const DWORD error = ReadComputerList(path, &request->computers, &found);
    if (error != 0) {
        // problemError is a single buffer, so it is filled only while no problem is noted; this
        // keeps the first problem's text intact.
        if (request->problem == 0) {
            FormatErrorOnOneLine(error, request->problemError, kErrorTextChars);
            NoteProblem(request, IDS_COMPUTER_LIST_UNREADABLE, path, request->problemError);
        }
        return;
    }
    // A line with nothing but backslashes names no computer; a list that
    // names none would pass a run that checked nothing.
    if (found == 0)
        NoteProblem(request, IDS_COMPUTER_LIST_EMPTY, path);
}

// 1 to kMostParallel, in decimal digits only.
bool ParseParallel(const wchar_t* value, int* parallel)
{
    // "16" gives 16, while "0", "65", "+4" and "" fail. Checking the limit after each digit keeps
    // a long run of digits from overflowing number.
    int number = 0;
    if (!value[0])
        return false;
    for (const wchar_t* at = value; *at; ++at) {
        if (*at < L'0' || *at > L'9')
            return false;
        number = number * 10 + (*at - L'0');
        if (number > kMostParallel)
            return false;
    }
    if (number < 1)
        return false;
    *parallel = number;
    return true;
}

// Takes one switch with its values; false when a value is not valid.
bool TakeSwitch(const SwitchInfo& info, const wchar_t* const* values, CommandRequest* request)
{
    const wchar_t* value = values[0];
    switch (info.kind) {
    case SwitchKind::Export:
        request->exportFormat = info.format;
        request->exportFile = value;
        return true;
    case SwitchKind::Sort: {
        // "~Name" sorts by Name descending. An Append that fails, returning 0, makes the value
        // count as bad.
        const bool descending = value[0] == L'~';
        return request->sortKeys.Append({descending ? value + 1 : value, descending}) != 0;
    }
    case SwitchKind::NoSort:
        request->noSort = true;
        return true;
    case SwitchKind::Columns:
        request->columns = value;
        return true;
    case SwitchKind::Encoding:
        for (const EncodingWord& entry : kEncodingWords) {
            if (EqualTextNoCase(value, entry.word)) {
                request->encoding = entry.encoding;
                return true;
            }
        }
        return false;
    case SwitchKind::Computer:
        request->computersNamed = true;
        return AddComputer(value, request);
    case SwitchKind::Computers:
        request->computersNamed = true;
        AddComputerList(value, request);
        return true;
    case SwitchKind::Parallel:
        return ParseParallel(value, &request->parallel);
    case SwitchKind::User: {
        wchar_t user[kUserNameChars];
        wchar_t domain[kUserNameChars];
        // The user and domain are split only to validate the name; request->user keeps the whole
        // text.
        if (!SplitUserName(value, user, domain, kUserNameChars))
            return false;
        request->user = value;
        return true;
    }
    case SwitchKind::Change: {
        ChannelChange change;
        return ParseChannelChange(info.change, values, &change) && request->changes.Append(change) != 0;
    }
    case SwitchKind::Baseline:
        request->baselineFile = value;
        return value[0] != L'\0';
    case SwitchKind::SaveBaseline:
        request->saveBaselineFile = value;
        request->saveBaselinePattern = values[1];
        // Both the file and the pattern in values[1] must be non-empty.
        return value[0] != L'\0' && values[1][0] != L'\0';
    case SwitchKind::WhatIf:
        request->whatIf = true;
        return true;
    case SwitchKind::Plain:
        request->plain = true;
        return true;
    case SwitchKind::AtRisk:
        request->atRisk = true;
        return true;
    // A plan and a check only look: the run is one with /whatif.
    case SwitchKind::Plan:
        request->whatIf = true;
        return ParseKeepDays(value, 1, &request->planDays);
    // A check also turns on /atrisk, so at-risk logs are found without an export; only "nagios"
    // and "prtg" are valid values.
    case SwitchKind::Check:
        request->whatIf = true;
        request->atRisk = true;
        request->check = CheckFormatOfWord(value);
        return request->check != CheckFormat::None;
    case SwitchKind::KeepDays:
        return ParseKeepDays(value, 0, &request->keepDays);
    case SwitchKind::NoSaveLoad:
        request->noSaveLoad = true;
        return true;
    default:
        return true;
    }
}

// The computers a window opens on are kept in the settings, joined by commas,
// in a field of fixed size.
void CheckWindowComputers(CommandRequest* request)
{
    // Adds the name lengths plus one comma between names, so "a" and "bc" give 4. The total must
    // stay below kComputerListChars to leave room for the terminator.
    long long chars = 0;
    for (int i = 0; i < request->computers.Count(); ++i)
        chars += static_cast<long long>(wcslen(request->computers.Get(i))) + (i > 0 ? 1 : 0);
    if (chars < kComputerListChars)
        return;
    // The problem's text is the most characters allowed, written with digit grouping.
    FormatGroupedNumber(kComputerListChars - 1, request->problemError, kErrorTextChars);
    NoteProblem(request, IDS_COMPUTER_LIST_TOO_LONG, request->problemError);
}

}  // namespace

void DescribeProblem(const CommandRequest& request, StringBuffer* out)
{
    if (request.problem == 0) {
        out->Assign(L"");
        return;
    }
    FormatTextOf(request.problem, request.problemTexts[0], request.problemTexts[1], out);
}

// True only for "." alone; ".x" or ".." is a name.
bool IsThisComputer(const wchar_t* computer)
{
    return computer[0] == L'.' && computer[1] == L'\0';
}

bool ParseCommandRequest(const CommandLine& commandLine, CommandRequest* request)
{
    // windowOptionsOnly stays true only while every argument is a window option. An unknown switch
    // clears both flags.
    bool windowOptionsOnly = true;
    // Window options, computers and the account alone: the window may open
    // on the computers.
    bool computerOptionsOnly = true;
    int computerSwitches = 0;
    bool computerFile = false;
    bool languageTemplate = false;
    bool endAtOnce = false;
    bool help = false;
    const int count = commandLine.Count();
    for (int i = 0; i < count; ++i) {
        const wchar_t* argument = commandLine.Argument(i);
        const SwitchInfo* info = FindSwitch(argument);
        if (!info) {
            windowOptionsOnly = false;
            computerOptionsOnly = false;
            NoteProblem(request, IDS_UNKNOWN_SWITCH, argument);
            continue;
        }
        windowOptionsOnly = windowOptionsOnly && (info->flags & kWindowOption);
        const bool computerSwitch = info->kind == SwitchKind::Computer || info->kind == SwitchKind::Computers ||
                                    info->kind == SwitchKind::User;
        computerOptionsOnly = computerOptionsOnly && ((info->flags & kWindowOption) || computerSwitch);
        computerSwitches += info->kind == SwitchKind::Computer;
        computerFile = computerFile || info->kind == SwitchKind::Computers;
        // A switch whose values would run past the end is a missing value. Parsing stops there,
        // because the rest cannot be placed.
        if (i + info->values >= count) {
            NoteProblem(request, IDS_MISSING_VALUE, argument);
            break;
        }
        languageTemplate = languageTemplate || info->kind == SwitchKind::SaveLangFile;
        endAtOnce = endAtOnce || info->kind == SwitchKind::DeleteRegKey;
        help = help || info->kind == SwitchKind::Help;
        // Argument gives "" past the end, so values[1] is "" for a switch with one value.
        const wchar_t* values[2] = {commandLine.Argument(i + 1), commandLine.Argument(i + 2)};
        // An empty script variable before a switch: the switch is no file.
        if ((info->flags & kFirstValueIsPath) && FindSwitch(values[0]))
            NoteProblem(request, IDS_MISSING_VALUE, argument);
        else if (!TakeSwitch(*info, values, request))
            NoteProblem(request, IDS_BAD_VALUE, argument, values[0]);
        // Skips the values just taken, so they are never looked up as switches.
        i += info->values;
    }
    if (request->user && !request->computersNamed)
        NoteProblem(request, IDS_USER_NEEDS_COMPUTER, SwitchText(SwitchKind::User), SwitchText(SwitchKind::Computer));

    // Precedence runs template, then end at once, then help, then window. With the computer
    // switches, the window opens only on a /computers file or two or more /computer switches and
    // no problem; a single /computer is a script run.
    if (languageTemplate)
        request->mode = RunMode::LanguageTemplate;
    else if (endAtOnce)
        request->mode = RunMode::EndAtOnce;
    else if (help)
        request->mode = RunMode::Help;
    else if (windowOptionsOnly)
        request->mode = RunMode::Window;
    else if (computerOptionsOnly && request->problem == 0 && (computerFile || computerSwitches > 1))
        request->mode = RunMode::Window;
    else
        request->mode = RunMode::Script;
    // Only a window opened on computers has its joined list checked against the settings field.
    if (request->mode == RunMode::Window && request->computersNamed) {
        request->windowOnComputers = true;
        CheckWindowComputers(request);
    }
    // Any other command line is a run: one that would do nothing is a
    // script's mistake, never a window waiting for someone.
    if (request->mode == RunMode::Script && !request->Exports() && !request->Changes() && !request->atRisk &&
        !request->UsesBaseline() && !request->SavesBaseline())
        NoteProblem(request, IDS_NOTHING_TO_DO, L"");
    // LanguageTemplate, EndAtOnce and Help succeed even with a problem noted; only Script and
    // Window fail on one.
    const bool mayFail = request->mode == RunMode::Script || request->mode == RunMode::Window;
    return !mayFail || request->problem == 0;
}
