#include "channels/channel_scan.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <new>

#include "channels/channel_report.h"
#include "channels/event_log_api.h"
#include "channels/event_log_session.h"
#include "util/handles.h"
#include "util/strings.h"

namespace {

// Appends src to out (length *used) so that the text stays below 511
// characters; a piece that would reach 511 is cut to fit.
void BoundedAppend(wchar_t* out, int* used, const wchar_t* src, int srcLength)
{
    constexpr int kLimit = kRemoteFilePathChars - 1;
    int take = srcLength;
    if (*used + take >= kLimit)
        take = kLimit - *used;
    if (take <= 0)
        return;
    wmemcpy(out + *used, src, static_cast<size_t>(take));
    *used += take;
    out[*used] = L'\0';
}

// A 32-bit program on 64-bit Windows asking for System32 is sent to
// SysWOW64, where the event logs are not. Only the lookup itself runs
// unredirected: a library loaded meanwhile would come from the wrong folder.
class FileRedirectionOff {
public:
    FileRedirectionOff()
    {
        if (RunsUnderWow64())
            active_ = Wow64DisableWow64FsRedirection(&previous_) != FALSE;
    }
    ~FileRedirectionOff()
    {
        if (active_)
            Wow64RevertWow64FsRedirection(previous_);
    }
    FileRedirectionOff(const FileRedirectionOff&) = delete;
    FileRedirectionOff& operator=(const FileRedirectionOff&) = delete;

private:
    static bool RunsUnderWow64()
    {
        static const int wow64 = [] {
            BOOL result = FALSE;
            return IsWow64Process(GetCurrentProcess(), &result) && result ? 1 : 0;
        }();
        return wow64 != 0;
    }

    PVOID previous_ = nullptr;
    bool active_ = false;
};

}  // namespace

// First item index per case-folded channel name (A-Z only), so that the merge
// finds the same item a linear search in array order would find, without
// comparing every name against every item.
class ChannelNameIndex {
public:
    explicit ChannelNameIndex(int expected)
    {
        capacity_ = 64;
        while (capacity_ < expected * 2)
            capacity_ *= 2;
        slots_ = static_cast<int*>(malloc(static_cast<size_t>(capacity_) * sizeof(int)));
        if (slots_)
            memset(slots_, 0xFF, static_cast<size_t>(capacity_) * sizeof(int));
    }
    ~ChannelNameIndex() { free(slots_); }
    ChannelNameIndex(const ChannelNameIndex&) = delete;
    ChannelNameIndex& operator=(const ChannelNameIndex&) = delete;

    bool IsValid() const { return slots_ != nullptr; }

    // The item index stored for name, or -1. Items: anything with ChannelAt.
    template <class Items>
    int Find(Items& report, const wchar_t* name) const
    {
        for (unsigned i = Hash(name) & Mask();; i = (i + 1) & Mask()) {
            const int index = slots_[i];
            if (index < 0)
                return -1;
            if (EqualTextNoCase(report.ChannelAt(index)->name, name))
                return index;
        }
    }

    // Keeps the first index given for a name.
    template <class Items>
    void Insert(Items& report, int index)
    {
        if ((count_ + 1) * 2 > capacity_ && !Grow(report))
            return;
        const wchar_t* name = report.ChannelAt(index)->name;
        for (unsigned i = Hash(name) & Mask();; i = (i + 1) & Mask()) {
            if (slots_[i] < 0) {
                slots_[i] = index;
                ++count_;
                return;
            }
            if (EqualTextNoCase(report.ChannelAt(slots_[i])->name, name))
                return;
        }
    }

private:
    unsigned Mask() const { return static_cast<unsigned>(capacity_ - 1); }

    static unsigned Hash(const wchar_t* name)
    {
        unsigned hash = 2166136261u;
        for (; *name; ++name) {
            hash ^= FoldAsciiCase(*name);
            hash *= 16777619u;
        }
        return hash;
    }

    template <class Items>
    bool Grow(Items& report)
    {
        int* old = slots_;
        const int oldCapacity = capacity_;
        int* fresh = static_cast<int*>(malloc(static_cast<size_t>(oldCapacity) * 2 * sizeof(int)));
        if (!fresh)
            return false;
        memset(fresh, 0xFF, static_cast<size_t>(oldCapacity) * 2 * sizeof(int));
        slots_ = fresh;
        capacity_ = oldCapacity * 2;
        count_ = 0;
        // Re-inserting in slot order keeps each name's single entry.
        for (int i = 0; i < oldCapacity; ++i)
            if (old[i] >= 0)
                Insert(report, old[i]);
        free(old);
        return true;
    }

    int* slots_ = nullptr;
    int capacity_ = 0;
    int count_ = 0;
};

void ScanControl::SetCounts(int found, int read)
{
    InterlockedExchange(&found_, found);
    InterlockedExchange(&read_, read);
    CountsChanged();
}

void ScanControl::Reset(int found)
{
    InterlockedExchange(&cancelled_, 0);
    InterlockedExchange(&found_, found);
    InterlockedExchange(&read_, 0);
}

ChannelReader::ChannelReader(ScanControl* control) : control_(control), propertyBuffer_(4096) {}

DWORD ChannelReader::EnumerateChannelPaths(EVT_HANDLE session)
{
    paths.Clear();
    EVT_HANDLE channels = eventlog::EvtOpenChannelEnum(session, 0);
    if (!channels)
        return 0;
    DWORD size = kChannelPathChars;
    wchar_t* path = static_cast<wchar_t*>(calloc(size, sizeof(wchar_t)));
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
            if (control_)
                control_->SetCounts(paths.Count(), 0);
            continue;
        }
        error = GetLastError();
        // A longer path: the service said how much it needs and did not move on.
        if (error == ERROR_INSUFFICIENT_BUFFER && used > size && used <= kLongestChannelPathChars) {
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
    free(path);
    eventlog::EvtClose(channels);
    return error;
}

const EVT_VARIANT* ChannelReader::ReadConfigValue(EVT_HANDLE config, int propertyId)
{
    static const EVT_VARIANT kNothing = {};
    if (Stopped() || !propertyBuffer_.EnsureMinimum() || propertyBuffer_.Size() < kPropertyBufferBytes)
        return &kNothing;
    EVT_VARIANT* value = static_cast<EVT_VARIANT*>(propertyBuffer_.Data());
    memset(value, 0, sizeof(EVT_VARIANT));
    DWORD used = 0;
    eventlog::EvtGetChannelConfigProperty(config, static_cast<EVT_CHANNEL_CONFIG_PROPERTY_ID>(propertyId), 0,
                                          kPropertyBufferBytes, value, &used);
    return value;
}

int ChannelReader::ReadChannel(EVT_HANDLE session, const wchar_t* path, ChannelRecord* record)
{
    log_.Close();
    int configRead = 0;
    EVT_HANDLE config = Stopped() ? nullptr : eventlog::EvtOpenChannelConfig(session, path, 0);
    if (config) {
        CopyBounded(record->name, path, kChannelNameKeep);
        record->enabled = ReadConfigValue(config, EvtChannelConfigEnabled)->BooleanVal;
        record->isolation = ReadConfigValue(config, EvtChannelConfigIsolation)->UInt32Val;
        record->channelType = ReadConfigValue(config, EvtChannelConfigType)->UInt32Val;
        record->classic = ReadConfigValue(config, EvtChannelConfigClassicEventlog)->BooleanVal;
        record->retention = ReadConfigValue(config, EvtChannelLoggingConfigRetention)->BooleanVal;
        record->autoBackup = ReadConfigValue(config, EvtChannelLoggingConfigAutoBackup)->BooleanVal;
        record->maxSize = ReadConfigValue(config, EvtChannelLoggingConfigMaxSize)->UInt64Val;

        const EVT_VARIANT* value = ReadConfigValue(config, EvtChannelLoggingConfigLogFilePath);
        if (value->StringVal) {
            const DWORD needed = ExpandEnvironmentStringsW(value->StringVal, record->logFilePath, kLogFilePathChars);
            // A path that does not fit would be left cut or unterminated.
            if (needed == 0 || needed > static_cast<DWORD>(kLogFilePathChars))
                record->logFilePath[0] = L'\0';
        }
        value = ReadConfigValue(config, EvtChannelConfigOwningPublisher);
        if (value->StringVal)
            CopyBounded(record->publisher, value->StringVal, kChannelNameKeep);
        value = ReadConfigValue(config, EvtChannelConfigAccess);
        if (value->StringVal)
            CopyBounded(record->access, value->StringVal, kAccessChars);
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
        eventlog::EvtClose(config);
        configRead = 1;
    }

    EVT_HANDLE log = Stopped() ? nullptr : eventlog::EvtOpenLog(session, path, EvtOpenChannelPath);
    if (log) {
        EVT_VARIANT value = {};
        DWORD used = 0;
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
        log_.Attach(log);
    }
    return configRead;
}

void ChannelReader::ReadFileFromService(ChannelRecord* record)
{
    if (record->fileFound || !log_)
        return;
    // The size first: a log without a file reports 0, and on a remote
    // computer every read is a round trip.
    const EVT_LOG_PROPERTY_ID ids[3] = {EvtLogFileSize, EvtLogCreationTime, EvtLogLastWriteTime};
    uint64_t values[3];
    for (int i = 0; i < 3; ++i) {
        EVT_VARIANT value = {};
        DWORD used = 0;
        const DWORD type = i == 0 ? EvtVarTypeUInt64 : EvtVarTypeFileTime;
        if (Stopped() || !eventlog::EvtGetLogInfo(log_.Get(), ids[i], sizeof(value), &value, &used) ||
            value.Type != type)
            return;
        values[i] = i == 0 ? value.UInt64Val : value.FileTimeVal;
        if (i == 0 && values[0] == 0)
            return;  // no file
    }
    WIN32_FIND_DATAW& entry = record->fileEntry;
    entry.nFileSizeLow = static_cast<DWORD>(values[0]);
    entry.nFileSizeHigh = static_cast<DWORD>(values[0] >> 32);
    entry.ftCreationTime.dwLowDateTime = static_cast<DWORD>(values[1]);
    entry.ftCreationTime.dwHighDateTime = static_cast<DWORD>(values[1] >> 32);
    entry.ftLastWriteTime.dwLowDateTime = static_cast<DWORD>(values[2]);
    entry.ftLastWriteTime.dwHighDateTime = static_cast<DWORD>(values[2] >> 32);
    record->fileFound = 1;
    record->fileFromService = 1;
}

int FindLogFile(const wchar_t* path, WIN32_FIND_DATAW* entry)
{
    WIN32_FIND_DATAW data;
    FileRedirectionOff redirectionOff;
    FindHandle find(FindFirstFileW(path, &data));
    if (!find)
        return 0;
    do {
        if (wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0) {
            *entry = data;
            return 1;
        }
    } while (FindNextFileW(find.Get(), &data));
    return 0;
}

void BuildRemoteFilePath(const wchar_t* computer, const wchar_t* logFilePath, wchar_t* out)
{
    out[0] = L'\0';
    const int pathLength = static_cast<int>(wcslen(logFilePath));
    // Without a drive letter and colon there is nothing to map onto a share.
    if (pathLength < 2)
        return;
    int used = 0;
    if (computer[0] != L'\\')
        BoundedAppend(out, &used, L"\\\\", 2);
    BoundedAppend(out, &used, computer, static_cast<int>(wcslen(computer)));
    const wchar_t share[3] = {L'\\', logFilePath[0], L'$'};
    BoundedAppend(out, &used, share, 3);
    BoundedAppend(out, &used, logFilePath + 2, pathLength - 2);
}

int HasReachedMaxSize(const ChannelRecord& record)
{
    if (!record.fileFound || !record.configRead)
        return 0;
    const uint64_t size = (static_cast<uint64_t>(record.fileEntry.nFileSizeHigh) << 32) | record.fileEntry.nFileSizeLow;
    return size >= record.maxSize ? 1 : 0;
}

DWORD ReadChannels(const EventLogSession& session, ChannelSink& sink, ScanControl* control)
{
    ChannelReader reader(control);
    const bool remote = session.IsRemote();
    // A remote source whose session failed lists nothing: the null session
    // would read this computer's channels under the remote computer's name.
    DWORD error = 0;
    if (session.IsUsable())
        error = reader.EnumerateChannelPaths(session.Handle());
    if (error == ERROR_CANCELLED)
        return error;
    sink.Begin(reader.paths.Count());

    ChannelRecord* item = static_cast<ChannelRecord*>(malloc(sizeof(ChannelRecord)));
    if (!item)
        return ERROR_NOT_ENOUGH_MEMORY;
    for (int p = 0; p < reader.paths.Count(); ++p) {
        const wchar_t* path = reader.paths.Get(p);
        InitChannelRecord(item);
        item->configRead = reader.ReadChannel(session.Handle(), path, item);
        if (!item->configRead)
            CopyBounded(item->name, path, kChannelNameKeep);

        const wchar_t* lookup = item->logFilePath;
        if (remote) {
            BuildRemoteFilePath(session.Computer(), item->logFilePath, item->remoteFilePath);
            lookup = item->remoteFilePath;
        }
        if (lookup[0] && !reader.Stopped())
            item->fileFound = FindLogFile(lookup, &item->fileEntry);
        reader.ReadFileFromService(item);
        item->reachedMaxSize = HasReachedMaxSize(*item);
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
            control->SetCounts(reader.paths.Count(), p + 1);
    }
    free(item);
    return error;
}

void ChannelScanResult::Begin(int channelCount)
{
    // One block for the whole scan instead of a copy per growth step.
    if (channelCount > records_.Step())
        records_.SetStep(channelCount);
}

bool ChannelScanResult::Take(ChannelRecord* record)
{
    return records_.Append(*record) != 0;
}

ChannelMerge::ChannelMerge(ChannelReport& report) : report_(report)
{
    for (int i = 0; i < report_.ItemCount(); ++i)
        report_.ItemAt(i)->mark = 0;
}

ChannelMerge::~ChannelMerge() = default;

void ChannelMerge::Begin(int channelCount)
{
    // A first scan adds every channel; later ones mostly merge.
    const int items = report_.ItemCount();
    report_.ReserveItems(items > channelCount ? items : channelCount);
    index_.reset(new (std::nothrow) ChannelNameIndex(items + channelCount));
    for (int i = 0; index_->IsValid() && i < items; ++i)
        index_->Insert(report_, i);
}

bool ChannelMerge::Take(ChannelRecord* item)
{
    const bool indexed = index_ && index_->IsValid();
    const int existing = indexed ? index_->Find(report_, item->name) : -1;
    ReportItem* found = existing >= 0 ? report_.ItemAt(existing) : (indexed ? nullptr : report_.FindItem(item));
    if (found) {
        memcpy(static_cast<void*>(found), item, sizeof(ChannelRecord));
        found->mark = 1;
        found->flags = 0;
        return true;
    }
    item->flags = 0;
    item->mark = 1;
    ReportItem* stored = report_.AddItem(item);
    if (stored && indexed)
        index_->Insert(report_, static_cast<int>(AsChannel(stored) - report_.ChannelAt(0)));
    return true;
}

void ChannelMerge::Finish()
{
    report_.ApplyQuickFilter();
    for (int i = 0; i < report_.ItemCount(); ++i) {
        ReportItem* each = report_.ItemAt(i);
        if (each->mark == 0)
            each->flags |= kItemVanished;
    }
}

void ChannelReport::ScanChannels(const EventLogSession& session)
{
    ChannelMerge merge(*this);
    scanError_ = ReadChannels(session, merge);
    merge.Finish();
}

namespace {

// Whether two records of the scan name the same channel (A-Z folded); when
// that cannot be told, as if they did.
bool HasRepeatedName(ChannelScanResult& scan)
{
    ChannelNameIndex index(scan.Count());
    if (!index.IsValid())
        return true;
    for (int i = 0; i < scan.Count(); ++i) {
        if (index.Find(scan, scan.ChannelAt(i)->name) >= 0)
            return true;
        index.Insert(scan, i);
    }
    return false;
}

}  // namespace

void ChannelReport::MergeScan(ChannelScanResult& scan)
{
    ChannelMerge merge(*this);
    // Into an empty list every record is new: they become the items as they
    // are, without a copy that would keep the window busy. A name read twice
    // is merged as always (the later reading wins).
    if (ItemCount() == 0 && !HasRepeatedName(scan)) {
        for (int i = 0; i < scan.Count(); ++i) {
            scan.ChannelAt(i)->flags = 0;
            scan.ChannelAt(i)->mark = 1;
        }
        if (AdoptItems(scan.Records())) {
            merge.Finish();
            scanError_ = scan.error;
            return;
        }
    }
    merge.Begin(scan.Count());
    for (int i = 0; i < scan.Count(); ++i)
        merge.Take(scan.ChannelAt(i));
    merge.Finish();
    scanError_ = scan.error;
}
