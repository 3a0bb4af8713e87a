#include "app/cli/command_request.h"

#include "app/cli/command_line.h"
#include "app/cli/output_lines.h"
#include "app/cli/switch_table.h"
#include "channels/remote_login.h"
#include "report/export_output.h"
#include "resources/resource.h"
#include "util/strings.h"

namespace {

struct EncodingWord {
    const wchar_t* word;
    int encoding;
};

const EncodingWord kEncodingWords[] = {
    {L"utf8", kSaveEncodingUtf8},
    {L"utf16", kSaveEncodingUtf16},
    {L"ansi", kSaveEncodingAnsi},
};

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

// A computer as administrators type it, "\\NAME" or "NAME\", as the bare
// name; empty when nothing is left.
void BareComputerName(const wchar_t* typed, StringBuffer* name)
{
    while (*typed == L'\\')
        ++typed;
    int length = static_cast<int>(wcslen(typed));
    if (length > 0 && typed[length - 1] == L'\\')
        --length;
    name->Assign(typed, length);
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
        const bool descending = value[0] == L'~';
        return request->sortKeys.Append({descending ? value + 1 : value, descending}) >= 0;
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
    case SwitchKind::Computer: {
        StringBuffer name;
        BareComputerName(value, &name);
        return name.Length() > 0 && request->computers.Add(name.Value()) >= 0;
    }
    case SwitchKind::User: {
        wchar_t user[kUserNameChars];
        wchar_t domain[kUserNameChars];
        if (!SplitUserName(value, user, domain, kUserNameChars))
            return false;
        request->user = value;
        return true;
    }
    case SwitchKind::Change: {
        ChannelChange change;
        return ParseChannelChange(info.change, values, &change) && request->changes.Append(change) >= 0;
    }
    case SwitchKind::Baseline:
        request->baselineFile = value;
        return value[0] != L'\0';
    case SwitchKind::SaveBaseline:
        request->saveBaselineFile = value;
        request->saveBaselinePattern = values[1];
        return value[0] != L'\0' && values[1][0] != L'\0';
    case SwitchKind::WhatIf:
        request->whatIf = true;
        return true;
    case SwitchKind::AtRisk:
        request->atRisk = true;
        return true;
    case SwitchKind::NoSaveLoad:
        request->noSaveLoad = true;
        return true;
    default:
        return true;
    }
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

bool IsThisComputer(const wchar_t* computer)
{
    return computer[0] == L'.' && computer[1] == L'\0';
}

bool ParseCommandRequest(const CommandLine& commandLine, CommandRequest* request)
{
    bool scriptRun = false;
    bool languageTemplate = false;
    bool endAtOnce = false;
    bool help = false;
    const int count = commandLine.Count();
    for (int i = 0; i < count; ++i) {
        const wchar_t* argument = commandLine.Argument(i);
        const SwitchInfo* info = FindSwitch(argument);
        if (!info) {
            NoteProblem(request, IDS_UNKNOWN_SWITCH, argument);
            continue;
        }
        // Any change, /atrisk or baseline makes a run for scripts, so that an
        // empty value in a script ends it instead of opening the window; an
        // export needs its file.
        if (info->kind == SwitchKind::Change || info->kind == SwitchKind::AtRisk ||
            info->kind == SwitchKind::Baseline || info->kind == SwitchKind::SaveBaseline)
            scriptRun = true;
        if (i + info->values >= count) {
            NoteProblem(request, IDS_MISSING_VALUE, argument);
            break;
        }
        if (info->kind == SwitchKind::Export)
            scriptRun = true;
        languageTemplate = languageTemplate || info->kind == SwitchKind::SaveLangFile;
        endAtOnce = endAtOnce || info->kind == SwitchKind::DeleteRegKey;
        help = help || info->kind == SwitchKind::Help;
        const wchar_t* values[2] = {commandLine.Argument(i + 1), commandLine.Argument(i + 2)};
        if (!TakeSwitch(*info, values, request))
            NoteProblem(request, IDS_BAD_VALUE, argument, values[0]);
        i += info->values;
    }
    if (request->user && request->computers.Count() == 0)
        NoteProblem(request, IDS_USER_NEEDS_COMPUTER, SwitchText(SwitchKind::User), SwitchText(SwitchKind::Computer));

    if (languageTemplate)
        request->mode = RunMode::LanguageTemplate;
    else if (endAtOnce)
        request->mode = RunMode::EndAtOnce;
    else if (help)
        request->mode = RunMode::Help;
    else if (scriptRun)
        request->mode = RunMode::Script;
    else
        request->mode = RunMode::Window;
    return request->mode != RunMode::Script || request->problem == 0;
}
