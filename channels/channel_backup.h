// Back Up and Clear: where each channel's backup goes and how the channels
// that could not be backed up and cleared are named afterwards. No window here.
#pragma once

#include <windows.h>
#include <winevt.h>

#include "util/containers.h"

// Room for any folder of that length, a 254-character channel name with
// every character doubled and the time stamp.
constexpr int kBackupPathChars = 1024;

// The channel name as part of a file name: "/" becomes "%4", every other
// character a file name may not hold ("\:*?\"<>|" and control characters)
// becomes "_". Returns false, with out cut and terminated, when it does not fit.
bool BackupNamePart(const wchar_t* channelName, wchar_t* out, int size);

// FOLDER\NAME_YYYYMMDD-HHMMSS.evtx; a folder that already ends in a
// backslash gets none added. Returns false, and out empty, when the path
// would not fit into size characters.
bool BuildBackupPath(const wchar_t* folder, const wchar_t* channelName, const SYSTEMTIME& time, wchar_t* out,
                     int size);

// Backs the channel up to BuildBackupPath's file in folder, written into
// target (kBackupPathChars), and clears it (BackUpAndClearChannel).
// ERROR_FILENAME_EXCED_RANGE, with nothing done, when the path does not fit.
DWORD BackUpAndClearIntoFolder(EVT_HANDLE session, const wchar_t* folder, const wchar_t* channelName,
                               const SYSTEMTIME& time, wchar_t* target);

// The folder typed by the user without blanks around it. Only an absolute
// folder ("X:\..." or "\\server\share...") will do: a relative one would be
// taken from the Event Log service's own current folder.
void TrimBackupFolder(wchar_t* folder);
bool IsUsableBackupFolder(const wchar_t* folder);

// The channels of one Back Up and Clear that failed, named with their error
// texts in one message: the intro, then one "NAME: Error %d: text" line each.
class BackupFailures {
public:
    void Add(const wchar_t* channelName, DWORD code);
    int Count() const { return count_; }
    // Forgets every channel added.
    void Clear();
    // intro is the translated heading; the lines are appended below it.
    void Format(const wchar_t* intro, StringBuffer* message) const;

private:
    StringBuffer lines_{1024};
    int count_ = 0;
};
