// Finding a channel's log file on disk, on this computer or through a
// remote computer's administrative share.
#pragma once

#include <windows.h>

#include "channels/channel_record.h"

// The directory entry of path (the first that is neither "." nor "..").
int FindLogFile(const wchar_t* path, WIN32_FIND_DATAW* entry);
// The same entry's times and size.
int FindLogFile(const wchar_t* path, LogFileEntry* entry);

// The log file's path on the remote computer's administrative share:
// "\\" unless the name starts with a backslash, the name, "\", the drive
// letter, "$", then the path after its drive letter and colon; cut at 511
// characters. An empty or one-character log path gives an empty result.
void BuildRemoteFilePath(const wchar_t* computer, const wchar_t* logFilePath, wchar_t* out);

// Reached maximum size: file found, configuration read and size >= maximum.
int HasReachedMaxSize(const ChannelRecord& record);
