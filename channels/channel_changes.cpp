#include "channels/channel_changes.h"

#include <wchar.h>

#include "util/errors.h"
#include "util/strings.h"

namespace {

struct ChangeSwitch {
    const wchar_t* text;
    int arguments;  // the pattern included
    ChannelAction action;
};

// The retention modes carry their mode word as the value.
const ChangeSwitch kChangeSwitches[] = {
    {L"/enable", 1, ChannelAction::Enable},
    {L"/disable", 1, ChannelAction::Disable},
    {L"/maxsize", 2, ChannelAction::SetMaxSize},
    {L"/retention", 2, ChannelAction::OverwriteAsNeeded},
    {L"/clear", 1, ChannelAction::Clear},
    {L"/backupclear", 2, ChannelAction::Clear},
};

// The three modes of the menu, in its order.
struct RetentionWord {
    const wchar_t* word;
    ChannelAction action;
};

const RetentionWord kRetentionWords[] = {
    {L"overwrite", ChannelAction::OverwriteAsNeeded},
    {L"archive", ChannelAction::ArchiveWhenFull},
    {L"keep", ChannelAction::DoNotOverwrite},
};

const ChangeSwitch* FindChangeSwitch(const wchar_t* argument)
{
    for (const ChangeSwitch& entry : kChangeSwitches) {
        if (EqualTextNoCase(argument, entry.text))
            return &entry;
    }
    return nullptr;
}

// A whole decimal number of kilobytes the size dialog could hold.
bool ParseKilobytes(const wchar_t* text, int32_t* kilobytes)
{
    if (!text[0])
        return false;
    int64_t value = 0;
    for (const wchar_t* at = text; *at; ++at) {
        if (*at < L'0' || *at > L'9')
            return false;
        value = value * 10 + (*at - L'0');
        if (value > 2147483647)
            return false;
    }
    *kilobytes = static_cast<int32_t>(value);
    return true;
}

}  // namespace

int ChangeSwitchArguments(const wchar_t* argument)
{
    const ChangeSwitch* entry = FindChangeSwitch(argument);
    return entry ? entry->arguments : 0;
}

bool ParseChannelChange(const wchar_t* switchText, const wchar_t* const* values, ChannelChange* change)
{
    const ChangeSwitch* entry = FindChangeSwitch(switchText);
    if (!entry)
        return false;
    change->action = entry->action;
    change->backUpFirst = false;
    change->maxSize = 0;
    change->word = entry->text + 1;
    change->value = entry->arguments > 1 ? values[0] : L"";
    change->pattern = values[entry->arguments - 1];
    change->folder[0] = L'\0';
    switch (entry->action) {
    case ChannelAction::SetMaxSize: {
        int32_t kilobytes = 0;
        if (!ParseKilobytes(change->value, &kilobytes))
            return false;
        change->maxSize = BytesFromKilobytes(kilobytes);
        return true;
    }
    case ChannelAction::OverwriteAsNeeded:
        for (const RetentionWord& mode : kRetentionWords) {
            if (EqualTextNoCase(change->value, mode.word)) {
                change->action = mode.action;
                change->value = mode.word;
                return true;
            }
        }
        return false;
    case ChannelAction::Clear:
        if (entry->arguments == 1)
            return true;
        change->backUpFirst = true;
        CopyBounded(change->folder, change->value, kBackupPathChars);
        TrimBackupFolder(change->folder);
        return IsUsableBackupFolder(change->folder);
    default:
        return true;
    }
}

bool ChangeMatches(const ChannelChange& change, const wchar_t* channelName)
{
    return MatchesWildcardNoCase(change.pattern, channelName);
}

void DescribeChange(const ChannelChange& change, const wchar_t* backupPath, StringBuffer* out)
{
    out->Assign(change.word);
    const wchar_t* value = change.backUpFirst ? backupPath : change.value;
    if (value && value[0]) {
        out->AppendChar(L' ');
        out->Append(value);
    }
}

void ChangeBackupPath(const ChannelChange& change, const wchar_t* channelName, const SYSTEMTIME& time,
                      wchar_t* backupPath)
{
    backupPath[0] = L'\0';
    if (change.backUpFirst)
        BuildBackupPath(change.folder, channelName, time, backupPath, kBackupPathChars);
}

DWORD RunChannelChange(const ChannelChange& change, EVT_HANDLE session, const wchar_t* channelName,
                       const SYSTEMTIME& time)
{
    if (!change.backUpFirst)
        return RunChannelAction(change.action, session, channelName, change.maxSize);
    wchar_t target[kBackupPathChars];
    return BackUpAndClearIntoFolder(session, change.folder, channelName, time, target);
}

void FormatChangeLine(const wchar_t* computer, const wchar_t* channelName, const wchar_t* change,
                      const wchar_t* result, StringBuffer* out)
{
    out->Assign(computer);
    out->AppendChar(L'\t');
    out->Append(channelName);
    out->AppendChar(L'\t');
    out->Append(change);
    out->AppendChar(L'\t');
    out->Append(result);
}

void FormatErrorOnOneLine(DWORD code, wchar_t* out, int size)
{
    FormatErrorText(code, out, size);
    int length = static_cast<int>(wcslen(out));
    while (length > 0 && (out[length - 1] == L'\r' || out[length - 1] == L'\n' || out[length - 1] == L' '))
        out[--length] = L'\0';
    for (int i = 0; i < length; ++i) {
        if (out[i] == L'\r' || out[i] == L'\n' || out[i] == L'\t')
            out[i] = L' ';
    }
}
