// Merging the channels a scan read into the channel list: as they are read,
// or all at once from a scan that ran on another thread.
#pragma once

#include <windows.h>

#include <memory>

#include "channels/channel_reader.h"
#include "channels/channel_record.h"
#include "util/containers.h"

class ChannelReport;
class ChannelNameIndex;

// The records of a scan kept for a merge on another thread, with the pool
// that holds their texts.
class ChannelScanResult : public ChannelSink {
public:
    void Begin(int channelCount) override;
    bool Take(ChannelRecord* record) override;

    int Count() const { return records_.Count(); }
    // Named as the report's, so that a name index serves both.
    ChannelRecord* ChannelAt(int index) { return records_.At(index); }
    GrowArray& Records() { return records_.Array(); }
    TextPool& Texts() { return texts_; }
    DWORD error = 0;  // as ReadChannels returned it

private:
    GrowArrayOf<ChannelRecord> records_;
    TextPool texts_;
};

// Merges scanned records into a report: a record whose name (case-folded)
// is an item's updates it in place, any other is appended; Finish applies
// the quick filter and marks the items no record named as vanished.
class ChannelMerge : public ChannelSink {
public:
    explicit ChannelMerge(ChannelReport& report);
    ~ChannelMerge() override;
    ChannelMerge(const ChannelMerge&) = delete;
    ChannelMerge& operator=(const ChannelMerge&) = delete;

    void Begin(int channelCount) override;
    bool Take(ChannelRecord* record) override;
    void Finish();

private:
    ChannelReport& report_;
    std::unique_ptr<ChannelNameIndex> index_;
};

// A reading of one computer of a list of several merged into report:
// computer (the report's copy of the name) becomes each record's Computer
// text; a channel among items (the item indexes of that computer's rows)
// is updated in place, a new one added and appended to items, and one the
// reading lacks vanishes. False when memory ran out.
bool MergeComputerScan(ChannelReport& report, ChannelScanResult& scan, const wchar_t* computer,
                       GrowArrayOf<int>& items);
