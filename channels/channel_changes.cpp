/*
 * Parses command-line channel changes into ChannelChange values and runs them on one channel at a
 * time. Each ChangeKind maps through kChanges to its output word, the number of values before its
 * pattern, and a default action. ParseChannelChange then refines that action from the value: the
 * size, the retention word, the backup folder or the access. The remaining functions decide which
 * channels a pattern takes and which actions are refused, route a change to a backup and clear, an
 * access write or a plain action, and word the change and its result for the output line.
 */
#include "channels/channel_changes.h"

#include <stdio.h>
#include <wchar.h>

#include "channels/channel_record.h"
#include "channels/enable_deletes.h"
#include "util/errors.h"
#include "util/strings.h"

namespace {

// The action is a default. ParseChannelChange replaces it for Retention, and for Access and
// BackupClear other fields decide what runs.
struct ChangeEntry {
    ChangeKind kind;
    const wchar_t* word;
    // The pattern is read at values[values]: for maxsize, values[0] is the KB and values[1] is the
    // pattern.
    int values;  // before the pattern
    ChannelAction action;
};

// The retention change carries its mode word as the value.
const ChangeEntry kChanges[] = {
    {ChangeKind::Enable, L"enable", 0, ChannelAction::Enable},
    {ChangeKind::Disable, L"disable", 0, ChannelAction::Disable},
    {ChangeKind::MaxSize, L"maxsize", 1, ChannelAction::SetMaxSize},
    {ChangeKind::Retention, L"retention", 1, ChannelAction::OverwriteAsNeeded},
    {ChangeKind::Clear, L"clear", 0, ChannelAction::Clear},
    {ChangeKind::BackupClear, L"backupclear", 1, ChannelAction::Clear},
    // No action of the window's writes the access; setsAccess says it.
    {ChangeKind::Access, L"access", 1, ChannelAction::Enable},
};

// The three modes of the menu, in its order.
struct RetentionWord {
    const wchar_t* word;
    ChannelAction action;
};

// The index of each row is the mode number that RetentionModeWord and RetentionModeOfWord use, 0
// to 2.
const RetentionWord kRetentionWords[] = {
    {L"overwrite", ChannelAction::OverwriteAsNeeded},
    {L"archive", ChannelAction::ArchiveWhenFull},
    {L"keep", ChannelAction::DoNotOverwrite},
};

// Returns null for a kind missing from the table. ParseChannelChange rejects such a kind, and
// ChangeValueCount gives it 0 values.
const ChangeEntry* FindChange(ChangeKind kind)
{
    for (const ChangeEntry& entry : kChanges) {
        if (entry.kind == kind)
            return &entry;
    }
    return nullptr;
}

}  // namespace

bool ParseKilobytes(const wchar_t* text, int32_t* kilobytes)
{
    // An empty text is no number, not 0.
    if (!text[0])
        return false;
    int64_t value = 0;
    for (const wchar_t* at = text; *at; ++at) {
        if (*at < L'0' || *at > L'9')
            return false;
        value = value * 10 + (*at - L'0');
        // Checked after each digit, so "2147483648" fails at its last digit. Leading zeros pass:
        // "0010" gives 10.
        if (value > 2147483647)
            return false;
    }
    *kilobytes = static_cast<int32_t>(value);
    return true;
}

const wchar_t* RetentionModeWord(int mode)
{
    return mode >= 0 && mode < 3 ? kRetentionWords[mode].word : L"";
}

int RetentionModeOfWord(const wchar_t* word)
{
    for (int mode = 0; mode < 3; ++mode) {
        if (EqualTextNoCase(word, kRetentionWords[mode].word))
            return mode;
    }
    return -1;
}

int ChangeValueCount(ChangeKind kind)
{
    const ChangeEntry* entry = FindChange(kind);
    return entry ? entry->values : 0;
}

bool ParseChannelChange(ChangeKind kind, const wchar_t* const* values, ChannelChange* change)
{
    const ChangeEntry* entry = FindChange(kind);
    if (!entry)
        return false;
    change->action = entry->action;
    change->backUpFirst = false;
    change->setsAccess = entry->kind == ChangeKind::Access;
    change->maxSize = 0;
    change->word = entry->word;
    change->value = entry->values > 0 ? values[0] : L"";
    change->pattern = values[entry->values];
    change->folder[0] = L'\0';
    // For an access change, only a non-empty value is required; that value is the access that gets
    // written.
    if (change->setsAccess)
        return change->value[0] != L'\0';
    switch (entry->action) {
    case ChannelAction::SetMaxSize: {
        int32_t kilobytes = 0;
        // A negative value cannot occur, because ParseKilobytes takes only digits.
        if (!ParseKilobytes(change->value, &kilobytes) || static_cast<uint64_t>(kilobytes) < kLeastMaxSizeKb)
            return false;
        // Multiplied in uint64_t, so even 2147483647 KB cannot overflow.
        change->maxSize = RoundMaxSizeKbUp(static_cast<uint64_t>(kilobytes)) * 1024u;
        return true;
    }
    // The mode word chooses the action, ignoring case. value becomes the table's own word, so
    // "KEEP" is output as "retention keep".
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
        if (entry->kind == ChangeKind::Clear)
            return true;
        // The folder is kept as a trimmed copy, and it must pass IsUsableBackupFolder.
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

bool PatternIsExactName(const wchar_t* pattern)
{
    return !wcschr(pattern, L'*') && !wcschr(pattern, L'?');
}

const wchar_t* ActionRefusal(ChannelAction action, const wchar_t* channelName, bool direct)
{
    switch (action) {
    case ChannelAction::Enable:
        // An enable of an always-on channel gets a refusal text, which RefusalLeavesItAsAsked
        // turns into no failure.
        return IsAlwaysOnChannel(channelName) ? L"always enabled" : nullptr;
    case ChannelAction::Disable:
        return IsAlwaysOnChannel(channelName) ? L"cannot be disabled" : nullptr;
    case ChannelAction::ArchiveWhenFull:
        // For direct channels archive is refused whatever the name.
        return direct ? L"cannot archive" : nullptr;
    default:
        return nullptr;
    }
}

const wchar_t* ChangeRefusal(const ChannelChange& change, const wchar_t* channelName, bool direct)
{
    // Access writes and backups carry Enable and Clear only as table defaults, so their actions
    // are not checked.
    if (change.setsAccess || change.backUpFirst)
        return nullptr;
    return ActionRefusal(change.action, channelName, direct);
}

void DescribeChange(const ChannelChange& change, const wchar_t* backupPath, StringBuffer* out)
{
    out->Assign(change.word);
    if (change.action == ChannelAction::SetMaxSize) {
        wchar_t kilobytes[24];
        // maxSize >> 10 gives whole KB, so 4194304 bytes prints " 4096". The last character is set
        // by hand because _snwprintf leaves the buffer unterminated when the output fills it.
        _snwprintf(kilobytes, 24, L" %llu", static_cast<unsigned long long>(change.maxSize >> 10));
        kilobytes[23] = L'\0';
        out->Append(kilobytes);
        return;
    }
    // A backupclear shows the file BuildBackupPath gave, not the folder as typed; a null or empty
    // value adds nothing.
    const wchar_t* value = change.backUpFirst ? backupPath : change.value;
    if (value && value[0]) {
        out->AppendChar(L' ');
        out->Append(value);
    }
}

void ChangeBackupPath(const ChannelChange& change, const wchar_t* channelName, const SYSTEMTIME& time,
                      wchar_t* backupPath)
{
    // Cleared first, so the other changes get an empty path.
    backupPath[0] = L'\0';
    if (change.backUpFirst)
        BuildBackupPath(change.folder, channelName, time, backupPath, kBackupPathChars);
}

DWORD RunChannelSetting(EVT_HANDLE session, const wchar_t* channelName, ChannelAction action, bool setsAccess,
                        uint64_t maxSize, const wchar_t* access)
{
    if (setsAccess)
        return SetChannelAccess(session, channelName, access);
    return RunChannelAction(action, session, channelName, maxSize);
}

DWORD RunChannelChange(const ChannelChange& change, EVT_HANDLE session, const wchar_t* channelName,
                       const SYSTEMTIME& time)
{
    // value is passed as the access; it is used only when setsAccess.
    if (!change.backUpFirst)
        return RunChannelSetting(session, channelName, change.action, change.setsAccess, change.maxSize, change.value);
    wchar_t target[kBackupPathChars];
    return BackUpAndClearIntoFolder(session, change.folder, channelName, time, target);
}

bool ChangeArchives(const ChannelChange& change)
{
    // The access and backupclear rows carry these actions as defaults, so they are excluded.
    return change.action == ChannelAction::ArchiveWhenFull && !change.setsAccess && !change.backUpFirst;
}

bool ChangeEnables(const ChannelChange& change)
{
    return change.action == ChannelAction::Enable && !change.setsAccess && !change.backUpFirst;
}

const wchar_t* ChangeDoneResult(const ChannelChange& change, const ChannelRecord* before)
{
    // "events deleted" needs the channel as it was read before the change; with before null the
    // result is plain "ok".
    if (ChangeEnables(change) && before && EnablingDeletesEvents(*before))
        return L"ok, events deleted";
    return L"ok";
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
