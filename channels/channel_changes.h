// The channel changes of a command line for scripts: each change with its
// values, which channels its pattern takes, running it on one channel and
// the line that reports it. The switches that name them are the command
// line's; no window here.
#pragma once

#include <windows.h>
#include <winevt.h>
#include <stdint.h>

#include "channels/channel_actions.h"
#include "channels/channel_backup.h"
#include "channels/channel_record.h"
#include "util/containers.h"

// The changes there are. Their words are those of the output line.
enum class ChangeKind { Enable, Disable, MaxSize, Retention, Clear, BackupClear, Access };

// Values a change takes before its pattern: KB, mode or folder.
int ChangeValueCount(ChangeKind kind);

// One change: "enable PATTERN", "maxsize KB PATTERN", ...
struct ChannelChange {
    ChannelAction action;
    bool backUpFirst;                  // /backupclear: Clear after a backup into folder
    bool setsAccess;                   // value is the channel access to write, in SDDL
    uint64_t maxSize;                  // SetMaxSize, in bytes
    const wchar_t* word;               // as the output names the change
    const wchar_t* value;              // the value as given ("" for none): KB, mode or folder
    const wchar_t* pattern;            // "*" and "?" wildcards, A-Z folded
    wchar_t folder[kBackupPathChars];  // backUpFirst: the folder, blanks around it dropped
};

// Fills change from its kind and the texts after its switch (values,
// ChangeValueCount of them and then the pattern; they must outlive change).
// False when a value is not valid: a KB that is not a whole number from
// 1024 to 2147483647 (as the size dialog takes; it is rounded up to a
// multiple of 64, as Windows keeps sizes), a mode other than overwrite,
// archive or keep, a backup folder that is not absolute, or an empty access.
bool ParseChannelChange(ChangeKind kind, const wchar_t* const* values, ChannelChange* change);

// A whole decimal number of kilobytes the size dialog takes, 0 to 2147483647.
bool ParseKilobytes(const wchar_t* text, int32_t* kilobytes);

// The word of a retention mode (0 overwrite, 1 archive, 2 keep) and back;
// -1 for a word that names none.
const wchar_t* RetentionModeWord(int mode);
int RetentionModeOfWord(const wchar_t* word);

// Whether the change's pattern takes the channel.
bool ChangeMatches(const ChannelChange& change, const wchar_t* channelName);

// Whether the pattern names one channel: no "*" or "?".
bool PatternIsExactName(const wchar_t* pattern);

// Why Windows refuses action on the channel, in the words of the output
// line, or null: Application, System and Security "cannot be disabled"
// (and, as Windows lets no one set their Enabled, are "always enabled"),
// and analytic and debug logs (direct) "cannot archive".
const wchar_t* ActionRefusal(ChannelAction action, const wchar_t* channelName, bool direct);
// Whether a refused action still leaves the channel as asked: an enable of
// a log that is always on. Skipping it is never a failure.
inline bool RefusalLeavesItAsAsked(ChannelAction action)
{
    return action == ChannelAction::Enable;
}
// The same for a change: an access or a backup is never refused here.
const wchar_t* ChangeRefusal(const ChannelChange& change, const wchar_t* channelName, bool direct);

// The change's text in the output: "enable", "maxsize 4096" (the size that
// is set, after rounding),
// "retention keep", "backupclear FOLDER\NAME_YYYYMMDD-HHMMSS.evtx", ...
// (backupPath: the file BuildBackupPath gives for the channel).
void DescribeChange(const ChannelChange& change, const wchar_t* backupPath, StringBuffer* out);

// The backup file of a /backupclear for the channel at time (kBackupPathChars
// characters); empty for the other changes or a path that does not fit.
void ChangeBackupPath(const ChannelChange& change, const wchar_t* channelName, const SYSTEMTIME& time,
                      wchar_t* backupPath);

// Writes one setting of a channel through the session: the access (SDDL)
// when setsAccess, else action with maxSize. 0 or the error code.
DWORD RunChannelSetting(EVT_HANDLE session, const wchar_t* channelName, ChannelAction action, bool setsAccess,
                        uint64_t maxSize, const wchar_t* access);

// Runs the change on one channel through the session, as the window's
// command does: 0 or the error code.
DWORD RunChannelChange(const ChannelChange& change, EVT_HANDLE session, const wchar_t* channelName,
                       const SYSTEMTIME& time);

// Whether the change is an enable, or sets "archive when full" (not a
// /backupclear, not an access).
bool ChangeEnables(const ChannelChange& change);
bool ChangeArchives(const ChannelChange& change);

// The result of a change that succeeded: "ok, events deleted" when it
// enabled an Analytic or Debug channel that was disabled (before: the
// channel as read before the change, null when it was not read), else "ok".
const wchar_t* ChangeDoneResult(const ChannelChange& change, const ChannelRecord* before);

// One output line, tab-separated: computer, channel, change, then "ok",
// "whatif" or "Error N: text" (result), made one line.
void FormatChangeLine(const wchar_t* computer, const wchar_t* channelName, const wchar_t* change,
                      const wchar_t* result, StringBuffer* out);
