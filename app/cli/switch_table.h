// Every switch of the command line, once: its text, the values it takes and
// what it means. The parser, the usage text and the tests read this table;
// nothing else spells a switch.
#pragma once

#include "channels/channel_changes.h"

enum class SwitchKind {
    Export,        // format: the export format; value: the file ("" for standard output)
    Sort,          // value: a column, "~" in front for descending
    NoSort,
    Columns,       // value: comma-separated columns
    Encoding,      // value: utf8, utf8nobom, utf16 or ansi
    Plain,
    Computer,      // value: a computer name, "." for this computer
    Computers,     // value: a file of computer names
    Parallel,      // value: how many computers are read at a time
    User,          // value: the account for /computer
    Change,        // change: which one; values: ChangeValueCount of them, then the pattern
    Baseline,      // value: the baseline file to apply, or with /whatif to check
    SaveBaseline,  // values: the file to write, the pattern of its channels
    WhatIf,
    AtRisk,
    Plan,          // value: the days every log should keep
    Check,         // value: nagios or prtg
    KeepDays,      // value: the warning span's days for this run
    NoSaveLoad,
    SaveLangFile,
    DeleteRegKey,
    Help,
};

enum SwitchFlag : unsigned {
    kFirstValueIsPath = 1,  // a file or folder: a switch's spelling there is a missing value
    kWindowOption = 2,      // the window opens for a command line of these alone
};

struct SwitchInfo {
    const wchar_t* text;    // compared whole, A-Z in any case
    int values;             // arguments taken after it, whatever they look like
    SwitchKind kind;
    int format;             // Export: the export format
    ChangeKind change;      // Change: the change
    const wchar_t* syntax;  // the values as the usage text names them
    int meaning;            // string id of the usage text's line
    unsigned flags;         // SwitchFlag bits
};

int SwitchCount();
const SwitchInfo& SwitchAt(int index);
// The switch the argument names, or null.
const SwitchInfo* FindSwitch(const wchar_t* argument);
