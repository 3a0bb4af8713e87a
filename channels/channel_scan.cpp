#include "channels/channel_scan.h"

#include <stdlib.h>
#include <string.h>

#include <new>

#include "channels/channel_report.h"
#include "channels/event_log_session.h"
#include "util/strings.h"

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

void ChannelScanResult::Begin(int channelCount)
{
    // One block for the whole scan instead of a copy per growth step.
    if (channelCount > records_.Step())
        records_.SetStep(channelCount);
}

bool ChannelScanResult::Take(ChannelRecord* record)
{
    ChannelRecord kept = *record;
    return StoreChannelTexts(&kept, texts_) && records_.Append(kept) != 0;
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
        if (!UpdateChannel(AsChannel(found), *item, report_.Texts()))
            return false;
        found->mark = 1;
        found->flags = 0;
        return true;
    }
    item->flags = 0;
    item->mark = 1;
    ReportItem* stored = report_.AddItem(item);
    if (!stored)
        return false;
    if (indexed)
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

void ChannelReport::ScanChannels(const EventLogSession& session, const HistoryReading& history)
{
    ChannelMerge merge(*this);
    scanError_ = ReadChannels(session, merge, nullptr, history);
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
        if (AdoptItems(scan.Records(), scan.Texts())) {
            merge.Finish();
            scanError_ = scan.error;
            return;
        }
    }
    merge.Begin(scan.Count());
    DWORD error = scan.error;
    // A channel that could not be kept leaves the list short, as a failed path does.
    for (int i = 0; i < scan.Count(); ++i)
        if (!merge.Take(scan.ChannelAt(i)) && error == 0)
            error = ERROR_NOT_ENOUGH_MEMORY;
    merge.Finish();
    scanError_ = error;
}

namespace {

// One computer's rows of a report, as a name index sees them.
class ComputerRows {
public:
    ComputerRows(ChannelReport& report, GrowArrayOf<int>& items) : report_(report), items_(items) {}
    ChannelRecord* ChannelAt(int position) { return report_.ChannelAt(*items_.At(position)); }

private:
    ChannelReport& report_;
    GrowArrayOf<int>& items_;
};

}  // namespace

bool MergeComputerScan(ChannelReport& report, ChannelScanResult& scan, const wchar_t* computer,
                       GrowArrayOf<int>& items)
{
    ComputerRows rows(report, items);
    ChannelNameIndex index(items.Count() + scan.Count());
    if (!index.IsValid())
        return false;
    for (int i = 0; i < items.Count(); ++i) {
        rows.ChannelAt(i)->mark = 0;
        index.Insert(rows, i);
    }
    report.ReserveItems(report.ItemCount() + scan.Count());
    bool kept = true;
    for (int i = 0; i < scan.Count() && kept; ++i) {
        ChannelRecord* reading = scan.ChannelAt(i);
        reading->computer = computer;
        reading->flags = 0;
        reading->mark = 1;
        const int position = index.Find(rows, reading->name);
        if (position >= 0) {
            kept = UpdateChannel(rows.ChannelAt(position), *reading, report.Texts());
            continue;
        }
        ReportItem* stored = report.AddItem(reading);
        kept = stored && items.Append(report.IndexOf(stored)) != 0;
        if (kept)
            index.Insert(rows, items.Count() - 1);
    }
    for (int i = 0; i < items.Count(); ++i) {
        ChannelRecord* row = rows.ChannelAt(i);
        if (row->mark == 0)
            row->flags |= kItemVanished;
        else
            report.ApplyQuickFilterTo(*items.At(i));
    }
    return kept;
}
