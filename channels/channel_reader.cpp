/*
 * Reads the channels of an event-log session into a sink. ReadChannels lists the paths with
 * EnumerateChannelPaths, then ReadListedChannels walks them in order. For each path it fills one
 * reused ChannelReading through ReadWholeChannel and hands the record to the sink.
 * ReadWholeChannel calls ReadChannel first, since that opens the log which ReadFileFromService
 * reads later; it then looks for the log file and, when asked, the event times. Each step asks the
 * ScanControl whether to stop before calling the service, and the control's counts move as paths
 * are found and channels read.
 */
#include "channels/channel_reader.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "channels/event_log_api.h"
#include "channels/event_log_session.h"
#include "channels/log_file_lookup.h"
#include "util/handles.h"
#include "util/strings.h"

void ScanControl::SetCounts(int found, int read)
{
    // Each count is exchanged on its own, so another thread may briefly see the new found with the
    // old read; CountsChanged runs only after both are stored.
    InterlockedExchange(&found_, found);
    InterlockedExchange(&read_, read);
    CountsChanged();
}

void ScanControl::Reset(int found)
{
    // Unlike SetCounts, no CountsChanged notice goes out for a reset.
    InterlockedExchange(&cancelled_, 0);
    InterlockedExchange(&found_, found);
    InterlockedExchange(&read_, 0);
}

ChannelReader::ChannelReader(ScanControl* control) : control_(control), propertyBuffer_(4096) {}

DWORD ChannelReader::EnumerateChannelPaths(EVT_HANDLE session, bool mustOpen)
{
    // Emptied first, so a cancelled or failed enumeration never leaves the paths of an earlier one
    // behind.
    paths.Clear();
    if (Stopped())
        return ERROR_CANCELLED;
    SetLastError(0);
    EVT_HANDLE channels = eventlog::EvtOpenChannelEnum(session, 0);
    if (!channels)
        return mustOpen ? eventlog::FailureCode() : 0;
    DWORD size = kChannelPathChars;
    wchar_t* path = static_cast<wchar_t*>(calloc(size, sizeof(wchar_t)));
    // A failed allocation skips the loop entirely and returns ERROR_NOT_ENOUGH_MEMORY after the
    // handle is closed.
    DWORD error = path ? 0 : ERROR_NOT_ENOUGH_MEMORY;
    while (path) {
        if (Stopped()) {
            error = ERROR_CANCELLED;
            break;
        }
        DWORD used = 0;
        SetLastError(0);
        if (eventlog::EvtNextChannelPath(channels, size, path, &used)) {
            if (paths.Add(path) < 0) {
                error = ERROR_NOT_ENOUGH_MEMORY;
                break;
            }
            // found grows with each path while read stays 0, so the waiting thread sees the
            // listing advance.
            if (control_)
                control_->SetCounts(paths.Count(), 0);
            continue;
        }
        error = GetLastError();
        // A longer path: the service said how much it needs and did not move on.
        if (error == ERROR_INSUFFICIENT_BUFFER && used > size && used <= kLongestChannelPathChars) {
            // used > size keeps a service that repeats the same size from looping forever; with
            // size 4096 and used 5000, the buffer grows to 5000 characters and the same path is
            // asked for again.
            wchar_t* larger = static_cast<wchar_t*>(realloc(path, static_cast<size_t>(used) * sizeof(wchar_t)));
            if (!larger) {
                error = ERROR_NOT_ENOUGH_MEMORY;
                break;
            }
            path = larger;
            size = used;
            continue;
        }
        if (error == ERROR_NO_MORE_ITEMS)
            error = 0;
        else if (error == 0)
            error = ERROR_PROC_NOT_FOUND;  // a missing entry point fails without a code
        break;
    }
    // The buffer and the enumeration handle are released on every way out of the loop, cancel and
    // failure included.
    free(path);
    eventlog::EvtClose(channels);
    return error;
}

const EVT_VARIANT* ChannelReader::ReadConfigValue(EVT_HANDLE config, int propertyId)
{
    // A static zeroed variant: every number reads 0 and StringVal null, so callers dereference the
    // result without checks. It is returned when stopped or when the buffer is smaller than
    // kPropertyBufferBytes.
    static const EVT_VARIANT kNothing = {};
    if (Stopped() || !propertyBuffer_.EnsureMinimum() || propertyBuffer_.Size() < kPropertyBufferBytes)
        return &kNothing;
    EVT_VARIANT* value = static_cast<EVT_VARIANT*>(propertyBuffer_.Data());
    // Only the variant itself is zeroed, and the call's result is not looked at; a read that
    // writes nothing is seen through these zeroes.
    memset(value, 0, sizeof(EVT_VARIANT));
    DWORD used = 0;
    eventlog::EvtGetChannelConfigProperty(config, static_cast<EVT_CHANNEL_CONFIG_PROPERTY_ID>(propertyId), 0,
                                          kPropertyBufferBytes, value, &used);
    return value;
}

void ChannelReading::Reset()
{
    // InitChannelRecord points the texts at empty literals; below they are pointed at this
    // reading's own buffers instead, which the reader fills and the next Reset empties.
    InitChannelRecord(&record);
    name[0] = L'\0';
    publisher[0] = L'\0';
    logFilePath[0] = L'\0';
    remoteFilePath[0] = L'\0';
    access[0] = L'\0';
    record.name = name;
    record.publisher = publisher;
    record.logFilePath = logFilePath;
    record.remoteFilePath = remoteFilePath;
    record.access = access;
}

DWORD ChannelReader::ReadConfiguration(EVT_HANDLE session, const wchar_t* path, ChannelReading* reading)
{
    if (Stopped())
        return ERROR_CANCELLED;
    SetLastError(0);
    EVT_HANDLE config = eventlog::EvtOpenChannelConfig(session, path, 0);
    if (!config)
        return eventlog::FailureCode();
    ChannelRecord* record = &reading->record;
    {
        // The name comes from the path before any property is read, bounded to 254 characters.
        CopyBounded(reading->name, path, kChannelNameKeep);
        // Once stopped, each later ReadConfigValue returns the zeroed variant, so a record cut
        // short holds zeroes; ReadListedChannels drops such a record rather than passing it on.
        record->enabled = ReadConfigValue(config, EvtChannelConfigEnabled)->BooleanVal;
        record->isolation = ReadConfigValue(config, EvtChannelConfigIsolation)->UInt32Val;
        record->channelType = ReadConfigValue(config, EvtChannelConfigType)->UInt32Val;
        record->classic = ReadConfigValue(config, EvtChannelConfigClassicEventlog)->BooleanVal;
        record->retention = ReadConfigValue(config, EvtChannelLoggingConfigRetention)->BooleanVal;
        record->autoBackup = ReadConfigValue(config, EvtChannelLoggingConfigAutoBackup)->BooleanVal;
        record->maxSize = ReadConfigValue(config, EvtChannelLoggingConfigMaxSize)->UInt64Val;

        const EVT_VARIANT* value = ReadConfigValue(config, EvtChannelLoggingConfigLogFilePath);
        if (value->StringVal) {
            // ExpandEnvironmentStringsW returns the characters needed, terminator included: a path
            // that expands to 300 characters needs 301, more than 260, so the field is emptied.
            const DWORD needed = ExpandEnvironmentStringsW(value->StringVal, reading->logFilePath, kLogFilePathChars);
            // A path that does not fit would be left cut or unterminated.
            if (needed == 0 || needed > static_cast<DWORD>(kLogFilePathChars))
                reading->logFilePath[0] = L'\0';
        }
        value = ReadConfigValue(config, EvtChannelConfigOwningPublisher);
        if (value->StringVal)
            CopyBounded(reading->publisher, value->StringVal, kChannelNameKeep);
        value = ReadConfigValue(config, EvtChannelConfigAccess);
        if (value->StringVal)
            CopyBounded(reading->access, value->StringVal, kAccessChars);
        // Level and keywords may be absent (EvtVarTypeNull), and 0 is a real
        // value, so these two are taken by their type tag.
        value = ReadConfigValue(config, EvtChannelPublishingConfigLevel);
        if (value->Type == EvtVarTypeUInt32) {
            record->level = value->UInt32Val;
            record->levelPresent = 1;
        }
        value = ReadConfigValue(config, EvtChannelPublishingConfigKeywords);
        if (value->Type == EvtVarTypeUInt64) {
            record->keywords = value->UInt64Val;
            record->keywordsPresent = 1;
        }
        // Closed only after every property is read; nothing in the block returns early.
        eventlog::EvtClose(config);
        record->configRead = 1;
    }
    return 0;
}

int ChannelReader::ReadChannel(EVT_HANDLE session, const wchar_t* path, ChannelReading* reading)
{
    // The previous channel's log is closed first, so ReadFileFromService never asks another
    // channel's log when this one cannot be opened.
    log_.Close();
    // A configuration that fails to open does not end the read: the log is still opened, and only
    // 1 or 0 is kept of the code.
    const int configRead = ReadConfiguration(session, path, reading) == 0 ? 1 : 0;
    ChannelRecord* record = &reading->record;

    // Skipped once stopped; a log that cannot be opened leaves the counts absent and log_ closed.
    EVT_HANDLE log = Stopped() ? nullptr : eventlog::EvtOpenLog(session, path, EvtOpenChannelPath);
    if (log) {
        EVT_VARIANT value = {};
        DWORD used = 0;
        // Both properties are numbers that fit in one EVT_VARIANT, so its size is the whole buffer
        // offered; a Null type means the service has no value, and the field stays absent.
        if (eventlog::EvtGetLogInfo(log, EvtLogNumberOfLogRecords, sizeof(value), &value, &used) &&
            value.Type != EvtVarTypeNull) {
            record->eventsCount = value.UInt64Val;
            record->eventsCountPresent = 1;
        }
        value = EVT_VARIANT{};
        if (!Stopped() && eventlog::EvtGetLogInfo(log, EvtLogOldestRecordNumber, sizeof(value), &value, &used) &&
            value.Type != EvtVarTypeNull) {
            record->oldestRecord = value.UInt64Val;
            record->oldestRecordPresent = 1;
        }
        // Stays open for ReadFileFromService until the next ReadChannel closes it.
        log_.Attach(log);
    }
    return configRead;
}

void ChannelReader::ReadFileFromService(ChannelRecord* record)
{
    // A file found on disk takes precedence; without an open log there is nothing to ask.
    if (record->fileFound || !log_)
        return;
    // The size first: a log without a file reports 0, and on a remote
    // computer every read is a round trip.
    const EVT_LOG_PROPERTY_ID ids[3] = {EvtLogFileSize, EvtLogCreationTime, EvtLogLastWriteTime};
    uint64_t values[3];
    for (int i = 0; i < 3; ++i) {
        EVT_VARIANT value = {};
        DWORD used = 0;
        // The size must come back as UInt64 and the times as FILETIME. Any other type, a failure
        // or a stop leaves the record untouched, since the entry is written only after all three
        // reads.
        const DWORD type = i == 0 ? EvtVarTypeUInt64 : EvtVarTypeFileTime;
        if (Stopped() || !eventlog::EvtGetLogInfo(log_.Get(), ids[i], sizeof(value), &value, &used) ||
            value.Type != type)
            return;
        values[i] = i == 0 ? value.UInt64Val : value.FileTimeVal;
        if (i == 0 && values[0] == 0)
            return;  // no file
    }
    LogFileEntry& entry = record->fileEntry;
    // Each 64-bit value is split into DWORD halves: a size of 0x100000400 gives high 1 and low
    // 0x400.
    entry.nFileSizeLow = static_cast<DWORD>(values[0]);
    entry.nFileSizeHigh = static_cast<DWORD>(values[0] >> 32);
    entry.ftCreationTime.dwLowDateTime = static_cast<DWORD>(values[1]);
    entry.ftCreationTime.dwHighDateTime = static_cast<DWORD>(values[1] >> 32);
    entry.ftLastWriteTime.dwLowDateTime = static_cast<DWORD>(values[2]);
    entry.ftLastWriteTime.dwHighDateTime = static_cast<DWORD>(values[2] >> 32);
    record->fileFound = 1;
    record->fileFromService = 1;
}

bool ChannelReader::ReadEventTime(EVT_HANDLE session, const wchar_t* path, DWORD direction, uint64_t* time,
                                  bool* refused)
{
    *refused = false;
    if (Stopped())
        return false;
    EventLogHandle query(eventlog::EvtQuery(session, path, nullptr, EvtQueryChannelPath | direction));
    // A query that cannot be made, or a stop just after it, counts as refused.
    if (!query || Stopped()) {
        *refused = true;
        return false;
    }
    EVT_HANDLE fetched = nullptr;
    DWORD returned = 0;
    // One event suffices: the forward query yields the oldest, the reverse query the newest.
    if (!eventlog::EvtNext(query.Get(), 1, &fetched, INFINITE, 0, &returned) || returned != 1 || !fetched) {
        // No event at all is an answer; any other failure is a refusal.
        *refused = GetLastError() != ERROR_NO_MORE_ITEMS;
        return false;
    }
    EventLogHandle event(fetched);
    *refused = true;  // until its time is rendered
    // Made once per reader and reused for every channel it reads.
    if (!renderContext_)
        renderContext_.Attach(eventlog::EvtCreateRenderContext(0, nullptr, EvtRenderContextSystem));
    if (!renderContext_)
        return false;
    // The system values carry strings (provider, channel, computer, SID)
    // after the variants, so the size needed is asked for once if it differs.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Starts at 4096 bytes and keeps any larger size it grew to for later events.
        if (renderBuffer_.Size() == 0 && !renderBuffer_.EnsureSize(4096))
            return false;
        DWORD used = 0, count = 0;
        if (eventlog::EvtRender(renderContext_.Get(), event.Get(), EvtRenderEventValues,
                                static_cast<DWORD>(renderBuffer_.Size()), renderBuffer_.Data(), &used, &count)) {
            const EVT_VARIANT* values = static_cast<const EVT_VARIANT*>(renderBuffer_.Data());
            // The variants are indexed by system property id; too few values, or a time of another
            // type, fail with refused still true.
            if (count <= EvtSystemTimeCreated || values[EvtSystemTimeCreated].Type != EvtVarTypeFileTime)
                return false;
            *time = values[EvtSystemTimeCreated].FileTimeVal;
            *refused = false;
            return true;
        }
        // Grows only to a size the service asked for that exceeds the current one and is at most 1
        // MiB, then renders once more: 4096 bytes and used 6000 give a 6000-byte buffer and a
        // second attempt.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || used <= static_cast<DWORD>(renderBuffer_.Size()) ||
            used > (1u << 20) || !renderBuffer_.EnsureSize(static_cast<int>(used)))
            return false;
    }
    return false;
}

void ChannelReader::ReadHistory(EVT_HANDLE session, const wchar_t* path, ChannelRecord* record)
{
    uint64_t oldest = 0, newest = 0;
    bool refused = false;
    // The reverse query runs only after the forward one succeeded, so refused describes whichever
    // failed. For an empty log, forward fails with ERROR_NO_MORE_ITEMS and refused false, so
    // historyUnreadable and historyPresent both stay 0.
    if (!ReadEventTime(session, path, EvtQueryForwardDirection, &oldest, &refused) ||
        !ReadEventTime(session, path, EvtQueryReverseDirection, &newest, &refused)) {
        record->historyUnreadable = refused ? 1 : 0;
        return;
    }
    record->oldestEvent = oldest;
    record->newestEvent = newest;
    record->historyPresent = 1;
}

void ReadWholeChannel(ChannelReader& reader, const EventLogSession& session, const wchar_t* path,
                      ChannelReading* reading, const HistoryReading& history)
{
    ChannelRecord* item = &reading->record;
    // ReadChannel's result overwrites configRead, which ReadConfiguration sets only on success.
    item->configRead = reader.ReadChannel(session.Handle(), path, reading);
    // Without a configuration the name is still the path, so the row keeps its merge key.
    if (!item->configRead)
        CopyBounded(reading->name, path, kChannelNameKeep);

    const wchar_t* lookup = reading->logFilePath;
    if (session.IsRemote()) {
        // On a remote session the lookup uses the path built from the computer's name and the
        // configured path, not the local one.
        BuildRemoteFilePath(session.Computer(), reading->logFilePath, reading->remoteFilePath);
        lookup = reading->remoteFilePath;
    }
    // An empty path, as after an expansion too long for the buffer, skips the disk lookup;
    // ReadFileFromService may still fill the entry.
    if (lookup[0] && !reader.Stopped())
        item->fileFound = FindLogFile(lookup, &item->fileEntry);
    reader.ReadFileFromService(item);
    // Worked out only after both lookups have settled the file entry.
    item->reachedMaxSize = HasReachedMaxSize(*item);
    if (ShouldReadHistory(history, *item))
        reader.ReadHistory(session.Handle(), path, item);
}

namespace {

DWORD ReadListedChannels(ChannelReader& reader, const StringList& paths, const EventLogSession& session,
                         ChannelSink& sink, ScanControl* control, const HistoryReading& history)
{
    // Called before any allocation, so the sink hears the count even when memory runs out.
    sink.Begin(paths.Count());

    // One reading, reset for each path, serves the whole list; the sink copies its texts before
    // the next Reset empties them.
    ChannelReading* reading = static_cast<ChannelReading*>(malloc(sizeof(ChannelReading)));
    if (!reading)
        return ERROR_NOT_ENOUGH_MEMORY;
    ChannelRecord* item = &reading->record;
    DWORD error = 0;
    for (int p = 0; p < paths.Count(); ++p) {
        const wchar_t* path = paths.Get(p);
        reading->Reset();
        ReadWholeChannel(reader, session, path, reading, history);
        // A record cut short by the stop is not the channel's.
        if (reader.Stopped()) {
            error = ERROR_CANCELLED;
            break;
        }
        if (!sink.Take(item)) {
            error = ERROR_NOT_ENOUGH_MEMORY;
            break;
        }
        if (control)
            control->SetCounts(paths.Count(), p + 1);
    }
    free(reading);
    return error;
}

}  // namespace

DWORD ReadChannels(const EventLogSession& session, ChannelSink& sink, ScanControl* control,
                   const HistoryReading& history)
{
    ChannelReader reader(control);
    // A remote source whose session failed lists nothing: the null session
    // would read this computer's channels under the remote computer's name.
    DWORD error = 0;
    // An unusable session leaves the path list empty, so ReadListedChannels calls Begin(0) and
    // returns 0.
    if (session.IsUsable())
        error = reader.EnumerateChannelPaths(session.Handle());
    if (error == ERROR_CANCELLED)
        return error;
    // The rows before a failing path are read; the path's code is the answer.
    const DWORD read = ReadListedChannels(reader, reader.paths, session, sink, control, history);
    // The reading's own code wins over the enumeration's: an enumeration failing after 50 paths,
    // all 50 read, returns the enumeration's code.
    return read ? read : error;
}

DWORD ReadChannels(const EventLogSession& session, const StringList& paths, ChannelSink& sink, ScanControl* control,
                   const HistoryReading& history)
{
    ChannelReader reader(control);
    // Checked once up front, since no enumeration precedes the reading here.
    if (reader.Stopped())
        return ERROR_CANCELLED;
    return ReadListedChannels(reader, paths, session, sink, control, history);
}
