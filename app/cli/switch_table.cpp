/*
 * Holds the command line's one table of switches and finds a switch by its whole text in any case.
 * Each entry gives how many following arguments the switch takes, its kind, and the export format
 * or channel change it stands for. It also gives the value names and string id that the usage text
 * prints, and its flag bits. BuildUsageText lists the switches in the table's order, so an entry's
 * position is where it appears in the help.
 */
#include "app/cli/switch_table.h"

#include "report/report_model.h"
#include "resources/resource.h"
#include "util/strings.h"

namespace {

// Entries that are not changes still need a ChangeKind. Enable fills that field, and it means
// nothing unless kind is Change.
constexpr ChangeKind kNoChange = ChangeKind::Enable;

// values counts every argument taken, so /maxsize, /retention, /backupclear and /savebaseline take
// two. Their syntax names those values in the same order for the usage text. Non-export entries
// give format 0, and entries without a flags value get 0 through aggregate initialization.
const SwitchInfo kSwitches[] = {
    {L"/stext", 1, SwitchKind::Export, kFormatText, kNoChange, L"FILE", IDS_USAGE_STEXT, kFirstValueIsPath},
    {L"/stab", 1, SwitchKind::Export, kFormatTabDelimited, kNoChange, L"FILE", IDS_USAGE_STAB, kFirstValueIsPath},
    {L"/stabular", 1, SwitchKind::Export, kFormatTabular, kNoChange, L"FILE", IDS_USAGE_STABULAR, kFirstValueIsPath},
    {L"/scomma", 1, SwitchKind::Export, kFormatCommaDelimited, kNoChange, L"FILE", IDS_USAGE_SCOMMA, kFirstValueIsPath},
    {L"/shtml", 1, SwitchKind::Export, kFormatHtmlHorizontal, kNoChange, L"FILE", IDS_USAGE_SHTML, kFirstValueIsPath},
    {L"/sverhtml", 1, SwitchKind::Export, kFormatHtmlVertical, kNoChange, L"FILE", IDS_USAGE_SVERHTML,
     kFirstValueIsPath},
    {L"/sxml", 1, SwitchKind::Export, kFormatXml, kNoChange, L"FILE", IDS_USAGE_SXML, kFirstValueIsPath},
    {L"/sjson", 1, SwitchKind::Export, kFormatJson, kNoChange, L"FILE", IDS_USAGE_SJSON, kFirstValueIsPath},
    {L"/sort", 1, SwitchKind::Sort, 0, kNoChange, L"COLUMN", IDS_USAGE_SORT},
    {L"/nosort", 0, SwitchKind::NoSort, 0, kNoChange, L"", IDS_USAGE_NOSORT},
    {L"/columns", 1, SwitchKind::Columns, 0, kNoChange, L"LIST", IDS_USAGE_COLUMNS},
    {L"/encoding", 1, SwitchKind::Encoding, 0, kNoChange, L"utf8|utf8nobom|utf16|ansi", IDS_USAGE_ENCODING},
    {L"/plain", 0, SwitchKind::Plain, 0, kNoChange, L"", IDS_USAGE_PLAIN},
    {L"/computer", 1, SwitchKind::Computer, 0, kNoChange, L"NAME", IDS_USAGE_COMPUTER},
    {L"/computers", 1, SwitchKind::Computers, 0, kNoChange, L"FILE", IDS_USAGE_COMPUTERS, kFirstValueIsPath},
    {L"/parallel", 1, SwitchKind::Parallel, 0, kNoChange, L"N", IDS_USAGE_PARALLEL},
    {L"/user", 1, SwitchKind::User, 0, kNoChange, L"NAME", IDS_USAGE_USER},
    {L"/enable", 1, SwitchKind::Change, 0, ChangeKind::Enable, L"PATTERN", IDS_USAGE_ENABLE},
    {L"/disable", 1, SwitchKind::Change, 0, ChangeKind::Disable, L"PATTERN", IDS_USAGE_DISABLE},
    {L"/maxsize", 2, SwitchKind::Change, 0, ChangeKind::MaxSize, L"KB PATTERN", IDS_USAGE_MAXSIZE},
    {L"/retention", 2, SwitchKind::Change, 0, ChangeKind::Retention, L"overwrite|archive|keep PATTERN",
     IDS_USAGE_RETENTION},
    {L"/clear", 1, SwitchKind::Change, 0, ChangeKind::Clear, L"PATTERN", IDS_USAGE_CLEAR},
    {L"/backupclear", 2, SwitchKind::Change, 0, ChangeKind::BackupClear, L"FOLDER PATTERN", IDS_USAGE_BACKUPCLEAR,
     kFirstValueIsPath},
    {L"/baseline", 1, SwitchKind::Baseline, 0, kNoChange, L"FILE", IDS_USAGE_BASELINE, kFirstValueIsPath},
    {L"/savebaseline", 2, SwitchKind::SaveBaseline, 0, kNoChange, L"FILE PATTERN", IDS_USAGE_SAVEBASELINE,
     kFirstValueIsPath},
    {L"/whatif", 0, SwitchKind::WhatIf, 0, kNoChange, L"", IDS_USAGE_WHATIF},
    {L"/atrisk", 0, SwitchKind::AtRisk, 0, kNoChange, L"", IDS_USAGE_ATRISK},
    {L"/plan", 1, SwitchKind::Plan, 0, kNoChange, L"DAYS", IDS_USAGE_PLAN},
    {L"/check", 1, SwitchKind::Check, 0, kNoChange, L"nagios|prtg", IDS_USAGE_CHECK},
    {L"/keepdays", 1, SwitchKind::KeepDays, 0, kNoChange, L"N", IDS_USAGE_KEEPDAYS},
    {L"/nosaveload", 0, SwitchKind::NoSaveLoad, 0, kNoChange, L"", IDS_USAGE_NOSAVELOAD, kWindowOption},
    {L"/savelangfile", 0, SwitchKind::SaveLangFile, 0, kNoChange, L"", IDS_USAGE_SAVELANGFILE},
    {L"/deleteregkey", 0, SwitchKind::DeleteRegKey, 0, kNoChange, L"", IDS_USAGE_DELETEREGKEY},
    {L"/?", 0, SwitchKind::Help, 0, kNoChange, L"", IDS_USAGE_HELP},
};

}  // namespace

int SwitchCount()
{
    // The count comes from the array size when compiling, so adding an entry needs no other change
    // here.
    return static_cast<int>(sizeof(kSwitches) / sizeof(kSwitches[0]));
}

const SwitchInfo& SwitchAt(int index)
{
    // There is no bounds check, so index must be from 0 to SwitchCount() - 1.
    return kSwitches[index];
}

const SwitchInfo* FindSwitch(const wchar_t* argument)
{
    // A null argument gives null without any comparison.
    if (!argument)
        return nullptr;
    // A linear scan that takes the first match. Every text appears once and is compared whole, so
    // "/computer" never matches "/computers".
    for (const SwitchInfo& entry : kSwitches) {
        if (EqualTextNoCase(argument, entry.text))
            return &entry;
    }
    return nullptr;
}
