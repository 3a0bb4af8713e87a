// Reading channels from the Event Log service: configuration, log
// statistics and log file of each, one record after the other into a sink.
#pragma once

#include <windows.h>
#include <winevt.h>

#include "channels/channel_history.h"
#include "channels/channel_record.h"
#include "channels/event_log_api.h"
#include "util/containers.h"

class EventLogSession;

// First size of the path buffer handed to EvtNextChannelPath, in characters;
// it grows to the size the service asks for when a path is longer.
constexpr int kChannelPathChars = 4096;
// A service asking for more than this is treated as failing.
constexpr DWORD kLongestChannelPathChars = 1u << 24;
// Bytes offered to EvtGetChannelConfigProperty.
constexpr int kPropertyBufferBytes = 4096;

// What a scan on another thread shares with the thread that waits for it:
// the request to stop and the counts of channels found and read.
class ScanControl {
public:
    virtual ~ScanControl() = default;

    // Any thread. The reading stops before its next service call.
    void Cancel() { InterlockedExchange(&cancelled_, 1); }
    // Asked before every service call; a control may add a stop of its own
    // (a whole run's, shared by the computers it reads).
    virtual bool Cancelled() const { return InterlockedCompareExchange(&cancelled_, 0, 0) != 0; }
    int Found() const { return static_cast<int>(InterlockedCompareExchange(&found_, 0, 0)); }
    int Read() const { return static_cast<int>(InterlockedCompareExchange(&read_, 0, 0)); }

    // The reading thread, after each change of the counts.
    void SetCounts(int found, int read);
    // Before a new run: not cancelled, nothing done of found (0 until a
    // scan has found its channels).
    void Reset(int found = 0);

protected:
    // Called on the reading thread by SetCounts.
    virtual void CountsChanged() {}

private:
    mutable volatile LONG cancelled_ = 0;
    mutable volatile LONG found_ = 0;
    mutable volatile LONG read_ = 0;
};

// Takes the channels a scan reads, in service order.
class ChannelSink {
public:
    virtual ~ChannelSink() = default;
    // Once, when the enumeration is done: how many records follow at most.
    virtual void Begin(int channelCount) = 0;
    // One channel; record may be changed. Its texts are the reader's and
    // change with the next channel, so a sink keeps copies of them. False
    // ends the scan (no memory).
    virtual bool Take(ChannelRecord* record) = 0;
};

// The channel being read: its record and the buffers its texts are read
// into, whose sizes bound the texts as the list keeps them.
struct ChannelReading {
    // A zeroed record whose texts are the empty buffers.
    void Reset();

    ChannelRecord record;
    wchar_t name[kChannelNameChars];
    wchar_t publisher[kPublisherChars];
    wchar_t logFilePath[kLogFilePathChars];
    wchar_t remoteFilePath[kRemoteFilePathChars];
    wchar_t access[kAccessChars];
};

// Reads every channel of session's computer into sink: configuration, log
// statistics and log file, and the event times where history says. A remote
// session that is not open reads nothing. Returns 0 when the enumeration
// ran to its end, ERROR_CANCELLED when control was cancelled, otherwise the
// code of the path that failed (the channels before it were read).
DWORD ReadChannels(const EventLogSession& session, ChannelSink& sink, ScanControl* control = nullptr,
                   const HistoryReading& history = HistoryReading());

// The same for paths listed before (EnumerateChannelPaths), in their order:
// a turn that changes channels reads them without listing them again.
// Returns 0, ERROR_CANCELLED or ERROR_NOT_ENOUGH_MEMORY.
DWORD ReadChannels(const EventLogSession& session, const StringList& paths, ChannelSink& sink,
                   ScanControl* control = nullptr, const HistoryReading& history = HistoryReading());

class ChannelReader;

// One channel as a scan reads it into a reset reading: configuration, log
// statistics, log file, and the event times history asks for. configRead
// says whether its configuration could be opened.
void ReadWholeChannel(ChannelReader& reader, const EventLogSession& session, const wchar_t* path,
                      ChannelReading* reading, const HistoryReading& history);

// Lives for one scan: the channel paths and the property buffer.
class ChannelReader {
public:
    // control (may be null) can stop the reading between service calls and
    // hears of every path found.
    explicit ChannelReader(ScanControl* control = nullptr);

    // Empties the path list and fills it with every channel path of the
    // session's computer (null session: this computer), in service order.
    // Returns 0 when the enumeration ran to its end (or could not be opened
    // at all, unless mustOpen: then the open's code), ERROR_CANCELLED when
    // stopped, otherwise the code of the path that failed: the list then
    // holds only the paths before it.
    DWORD EnumerateChannelPaths(EVT_HANDLE session, bool mustOpen = false);

    // One configuration property read into the property buffer, whose first
    // 16 bytes are zeroed first; a failed read therefore reads as 0 / null.
    const EVT_VARIANT* ReadConfigValue(EVT_HANDLE config, int propertyId);

    // Fills the configuration fields of a reset reading and sets configRead:
    // 0, or the code of the open that failed (ERROR_CANCELLED when stopped).
    DWORD ReadConfiguration(EVT_HANDLE session, const wchar_t* path, ChannelReading* reading);

    // Fills the configuration and log-statistics fields of a reset reading.
    // Returns whether the channel's configuration could be opened. The
    // channel's log stays open for ReadFileFromService until the next read.
    int ReadChannel(EVT_HANDLE session, const wchar_t* path, ChannelReading* reading);

    // For a record whose log file was not found on disk: the file's creation
    // and last-write times and its size as the service reports them
    // (EvtGetLogInfo 0, 2, 3) through the log ReadChannel opened, in the file
    // entry, with fileFound and fileFromService set. Nothing changes when a
    // read fails or the service knows of no file either (size 0).
    void ReadFileFromService(ChannelRecord* record);

    // The time created of the log's oldest and newest event, each by a query
    // in its direction, one EvtNext and the event's system values, with
    // historyPresent set. A failed query is no scan failure: the record
    // stays without them, with historyUnreadable set unless the log simply
    // held no event.
    void ReadHistory(EVT_HANDLE session, const wchar_t* path, ChannelRecord* record);

    StringList paths;

    // The control asked to stop: no more service calls.
    bool Stopped() const { return control_ && control_->Cancelled(); }

private:
    // refused: the log could not be queried (as against holding no event).
    bool ReadEventTime(EVT_HANDLE session, const wchar_t* path, DWORD direction, uint64_t* time, bool* refused);

    ScanControl* control_;
    ByteBuffer propertyBuffer_;
    EventLogHandle log_;  // of the channel ReadChannel read last
    EventLogHandle renderContext_;  // the system values, made at the first event
    ByteBuffer renderBuffer_;
};
