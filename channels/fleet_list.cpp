/*
 * Tracks each listed computer against the shared ChannelReport. Reset builds the array with the
 * names interned in the report's text pool. Merge and Remove change the report's rows, then
 * Recount refreshes that computer's counts. The class is also the report's computer filter: it
 * matches rows by name pointer, using a one-entry cache that SelectionChanged resets.
 */
#include "channels/fleet_list.h"

#include <new>

#include "channels/channel_scan.h"
#include "util/strings.h"

bool FleetList::Reset(const StringList& names)
{
    Clear();
    report_.ClearItems();
    // At least one element is allocated, so a null result always means memory ran out, even for an
    // empty name list.
    computers_.reset(new (std::nothrow) FleetComputer[names.Count() > 0 ? names.Count() : 1]);
    if (!computers_)
        return false;
    for (int i = 0; i < names.Count(); ++i) {
        // Duplicates are found by a case-insensitive search of the names already added, so the
        // names A and a give count_ 1.
        if (IndexOfName(names.Get(i)) >= 0)
            continue;
        const wchar_t* name = report_.Texts().Share(names.Get(i));
        // Returning here keeps the computers added so far, but the filter stays unset because
        // Clear removed it.
        if (!name)
            return false;
        computers_[count_++].name = name;
    }
    report_.SetComputerFilter(this);
    return true;
}

void FleetList::Clear()
{
    report_.SetComputerFilter(nullptr);
    computers_.reset();
    count_ = 0;
    anySelected_ = false;
}

int FleetList::IndexOfName(const wchar_t* computer) const
{
    for (int i = 0; i < count_; ++i)
        if (computers_[i].name == computer || EqualTextNoCase(computers_[i].name, computer))
            return i;
    return -1;
}

bool FleetList::Merge(int index, ChannelScanResult& scan)
{
    FleetComputer& computer = computers_[index];
    const bool kept = MergeComputerScan(report_, scan, computer.name, computer.items);
    Recount(index);
    return kept;
}

void FleetList::Remove(int index)
{
    FleetComputer& computer = computers_[index];
    for (int i = 0; i < computer.items.Count(); ++i)
        report_.ItemAt(*computer.items.At(i))->flags |= kItemVanished;
    computer.removed = true;
    computer.selected = false;
    // Deselecting may leave no computer selected, so anySelected_ and the cache are read again.
    SelectionChanged();
    Recount(index);
}

void FleetList::Recount(int index)
{
    FleetComputer& computer = computers_[index];
    computer.channels = 0;
    computer.atRisk = 0;
    computer.differs = 0;
    const bool hasBaseline = report_.CurrentBaseline() != nullptr;
    for (int i = 0; i < computer.items.Count(); ++i) {
        ReportItem* item = report_.ItemAt(*computer.items.At(i));
        if (item->IsVanished())
            continue;
        ++computer.channels;
        if (report_.RiskOf(item) != LogRisk::None)
            ++computer.atRisk;
        bool matched = false;
        // Without a loaded baseline, differs stays 0.
        if (hasBaseline && report_.BaselineDifferencesOf(*AsChannel(item), &matched) != 0)
            ++computer.differs;
    }
}

void FleetList::RecountAll()
{
    for (int i = 0; i < count_; ++i)
        Recount(i);
}

int FleetList::CountInState(int state) const
{
    int count = 0;
    for (int i = 0; i < count_; ++i)
        if (!computers_[i].removed && computers_[i].state == state)
            ++count;
    return count;
}

int FleetList::Listed() const
{
    int count = 0;
    for (int i = 0; i < count_; ++i)
        if (!computers_[i].removed)
            ++count;
    return count;
}

bool FleetList::AllDone() const
{
    return CountInState(FleetComputer::kWaiting) == 0 && CountInState(FleetComputer::kReading) == 0;
}

bool FleetList::ShowsComputer(const wchar_t* computer) const
{
    if (!anySelected_)
        return true;
    // Rows of a computer share one copy of its name and mostly come in
    // runs: the pointer finds it without comparing texts.
    if (computer == lastName_)
        return lastShown_;
    lastName_ = computer;
    // A pointer that names no listed computer is cached as hidden, like any other answer.
    lastShown_ = false;
    for (int i = 0; i < count_; ++i)
        if (computers_[i].name == computer)
            lastShown_ = computers_[i].selected;
    return lastShown_;
}

void FleetList::SelectionChanged()
{
    lastName_ = nullptr;
    anySelected_ = false;
    for (int i = 0; i < count_; ++i)
        anySelected_ = anySelected_ || (computers_[i].selected && !computers_[i].removed);
}
