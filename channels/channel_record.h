// One event-log channel as the channel list keeps it: configuration, log
// statistics, the log file's times and size, and derived flags. A plain
// record, stored by value in the report's item array; its texts live in the
// report's text pool (ReportModel::Texts), which outlives the record.
#pragma once

#include <windows.h>
#include <winevt.h>
#include <stdint.h>

#include "report/report_model.h"

// The longest texts a channel keeps, in characters including the terminator:
// the reader's buffers are this size, and a longer text is cut or dropped
// as they have always been.
constexpr int kChannelNameChars = 256;      // at most 254 characters are kept
constexpr int kPublisherChars = 256;        // at most 254 characters are kept
constexpr int kLogFilePathChars = 260;
constexpr int kRemoteFilePathChars = 512;
// Holds any access text the 4096-byte property read can return.
constexpr int kAccessChars = 2048;
// Bound given to CopyBounded for the name and publisher (254 + terminator).
constexpr int kChannelNameKeep = 255;

// The log file's times and size, named as in its directory entry.
struct LogFileEntry {
    FILETIME ftCreationTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};

struct ChannelRecord : ReportItem {
    // Never null; "" when there is no text.
    const wchar_t* name;                     // the merge key
    const wchar_t* publisher;
    const wchar_t* logFilePath;              // environment references expanded locally
    int32_t enabled;
    uint32_t isolation;                      // 0 application, 1 system, 2 custom
    uint32_t channelType;                    // 0 admin, 1 operational, 2 analytic, 3 debug
    int32_t classic;
    int32_t retention;
    int32_t autoBackup;
    uint64_t maxSize;                        // bytes
    uint64_t eventsCount;
    int32_t eventsCountPresent;
    uint64_t oldestRecord;
    int32_t oldestRecordPresent;
    // The log file's times and size: from the directory entry found on disk,
    // else (fileFromService) as the service reports them.
    LogFileEntry fileEntry;
    int32_t fileFound;                       // fileEntry holds the file's times and size
    int32_t configRead;                      // configuration fields are meaningful only when set
    int32_t reachedMaxSize;
    const wchar_t* remoteFilePath;           // empty for the local computer
    int32_t hiddenByQuickFilter;
    const wchar_t* access;                   // property 5, SDDL as the service gives it
    uint32_t level;                          // property 10, publishing level
    int32_t levelPresent;
    uint64_t keywords;                       // property 11, publishing keywords mask
    int32_t keywordsPresent;
    int32_t fileFromService;                 // fileEntry came from EvtGetLogInfo, not the file system
    // Time created of the log's oldest and newest event (FILETIME, UTC),
    // when historyPresent: both were read.
    uint64_t oldestEvent;
    uint64_t newestEvent;
    int32_t historyPresent;
    int32_t historyUnreadable;               // a query of its events was wanted and failed
    // The computer it was read from, as the list of several computers names
    // it; "" for a list of one computer. One copy serves all its rows.
    const wchar_t* computer;
};

// The log file's size, as its directory entry holds it.
inline uint64_t LogFileSize(const ChannelRecord& c)
{
    return (static_cast<uint64_t>(c.fileEntry.nFileSizeHigh) << 32) | c.fileEntry.nFileSizeLow;
}

// Analytic and debug logs: Windows gives no event counts for them, refuses
// to query or clear them while enabled, and deletes their events when they
// are enabled.
inline bool IsDirectChannel(const ChannelRecord& c)
{
    return c.configRead && (c.channelType == EvtChannelTypeAnalytic || c.channelType == EvtChannelTypeDebug);
}

// Application, System and Security, which Windows never lets be switched
// on or off.
bool IsAlwaysOnChannel(const wchar_t* name);

// The item operations of a channel record.
extern const ReportItemOps kChannelItemOps;

// A zeroed record bound to the channel item operations, its texts empty.
void InitChannelRecord(ChannelRecord* record);

// Points the record's texts at copies in pool; false, and the record keeps
// its texts, when memory runs out.
bool StoreChannelTexts(ChannelRecord* record, TextPool& pool);

// Takes a fresh reading of the same channel into record, in place: a text
// the reading did not change keeps its copy, a changed one is stored in
// pool. False, and record stays as it was, when memory runs out.
bool UpdateChannel(ChannelRecord* record, const ChannelRecord& reading, TextPool& pool);

inline ChannelRecord* AsChannel(ReportItem* item)
{
    return static_cast<ChannelRecord*>(item);
}

inline const ChannelRecord* AsChannel(const ReportItem* item)
{
    return static_cast<const ChannelRecord*>(item);
}
