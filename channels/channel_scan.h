// Reading channels from the Event Log service and finding their log files.
#pragma once

#include <windows.h>
#include <winevt.h>

#include "channels/channel_record.h"
#include "channels/event_log_api.h"
#include "util/containers.h"

// First size of the path buffer handed to EvtNextChannelPath, in characters;
// it grows to the size the service asks for when a path is longer.
constexpr int kChannelPathChars = 4096;
// A service asking for more than this is treated as failing.
constexpr DWORD kLongestChannelPathChars = 1u << 24;
// Bytes offered to EvtGetChannelConfigProperty.
constexpr int kPropertyBufferBytes = 4096;

// Lives for one scan: the channel paths and the property buffer.
class ChannelReader {
public:
    ChannelReader();

    // Empties the path list and fills it with every channel path of the
    // session's computer (null session: this computer), in service order.
    // Returns 0 when the enumeration ran to its end (or could not be opened
    // at all), otherwise the code of the path that failed: the list then
    // holds only the paths before it.
    DWORD EnumerateChannelPaths(EVT_HANDLE session);

    // One configuration property read into the property buffer, whose first
    // 16 bytes are zeroed first; a failed read therefore reads as 0 / null.
    const EVT_VARIANT* ReadConfigValue(EVT_HANDLE config, int propertyId);

    // Fills the configuration and log-statistics fields of a zeroed record.
    // Returns whether the channel's configuration could be opened. The
    // channel's log stays open for ReadFileFromService until the next read.
    int ReadChannel(EVT_HANDLE session, const wchar_t* path, ChannelRecord* record);

    // For a record whose log file was not found on disk: the file's creation
    // and last-write times and its size as the service reports them
    // (EvtGetLogInfo 0, 2, 3) through the log ReadChannel opened, in the file
    // entry, with fileFound and fileFromService set. Nothing changes when a
    // read fails or the service knows of no file either (size 0).
    void ReadFileFromService(ChannelRecord* record);

    StringList paths;

private:
    ByteBuffer propertyBuffer_;
    EventLogHandle log_;  // of the channel ReadChannel read last
};

// The directory entry of path (the first that is neither "." nor "..").
int FindLogFile(const wchar_t* path, WIN32_FIND_DATAW* entry);

// The log file's path on the remote computer's administrative share:
// "\\" unless the name starts with a backslash, the name, "\", the drive
// letter, "$", then the path after its drive letter and colon; cut at 511
// characters. An empty or one-character log path gives an empty result.
void BuildRemoteFilePath(const wchar_t* computer, const wchar_t* logFilePath, wchar_t* out);

// Reached maximum size: file found, configuration read and size >= maximum.
int HasReachedMaxSize(const ChannelRecord& record);
