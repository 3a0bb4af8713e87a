// The computers of a list of several in one channel list: each computer's
// state, its counts, and which rows of the report are its own.
#pragma once

#include <windows.h>

#include <memory>

#include "channels/channel_report.h"
#include "util/containers.h"

class ChannelScanResult;

struct FleetComputer {
    enum State { kWaiting = 0, kReading = 1, kRead = 2, kFailed = 3 };

    const wchar_t* name = L"";  // in the report's text pool: its rows' Computer cell
    int state = kWaiting;
    DWORD error = 0;            // of kFailed
    int channels = 0;           // its rows that have not vanished
    int atRisk = 0;
    int differs = 0;            // from the loaded baseline
    FILETIME readAt = {};       // the last reading that ended (UTC); zero before one
    bool selected = false;      // picked in the computers pane
    bool removed = false;       // taken off the list: its rows have vanished
    GrowArrayOf<int> items{64}; // its rows' item indexes, vanished ones included
};

class FleetList : public ComputerRowFilter {
public:
    explicit FleetList(ChannelReport& report) : report_(report) {}
    FleetList(const FleetList&) = delete;
    FleetList& operator=(const FleetList&) = delete;

    // A new list of computers, every one waiting: the report's items go.
    // Names repeated (ignoring case) are listed once. False when memory ran out.
    bool Reset(const StringList& names);
    // No computers: the list of one computer again.
    void Clear();
    int Count() const { return count_; }
    FleetComputer& At(int index) { return computers_[index]; }
    const FleetComputer& At(int index) const { return computers_[index]; }
    // The computer a row's Computer text names, or -1.
    int IndexOfName(const wchar_t* computer) const;

    // The reading of computer index merged into the report: a channel it
    // had before is updated in place (its row keeps its place and its
    // selection), a new one is added, and one it no longer has vanishes.
    // The quick filter is applied to its rows, and its counts recomputed.
    // False when memory ran out (the rows read so far stay).
    bool Merge(int index, ChannelScanResult& scan);
    // The computer's rows vanish and it leaves the list (the pane).
    void Remove(int index);
    // Recomputes the computer's channel, risk and baseline counts.
    void Recount(int index);
    void RecountAll();

    // Computers read, failed, and not removed.
    int CountInState(int state) const;
    int Listed() const;
    // Whether no computer is reading or waiting.
    bool AllDone() const;

    // ComputerRowFilter: with no computer selected, every row shows.
    bool ShowsComputer(const wchar_t* computer) const override;
    int ComputerOrder(const wchar_t* computer) const override { return IndexOfName(computer); }
    // The pane's selection changed: selected flags are read again.
    void SelectionChanged();

private:
    ChannelReport& report_;
    std::unique_ptr<FleetComputer[]> computers_;
    int count_ = 0;
    bool anySelected_ = false;
    mutable const wchar_t* lastName_ = nullptr;  // ShowsComputer's last answer
    mutable bool lastShown_ = false;
};
