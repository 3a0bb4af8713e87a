// The computers of a list of several, read and changed several at a time off
// the window thread: each computer's turn on a thread of a small pool,
// through a session of its own, so that slow or unreachable computers keep
// neither the window nor each other waiting.
#pragma once

#include <windows.h>

#include <memory>

#include "channels/channel_change_job.h"
#include "channels/channel_history.h"
#include "channels/channel_scan.h"
#include "channels/remote_login.h"
#include "settings/app_settings.h"
#include "util/containers.h"
#include "util/worker_threads.h"

// The most computers read at a time, whatever the setting says.
constexpr int kMaxParallelReads = WorkerThreads::kMostThreads;

// One computer's turn: the changes asked of it, then its channels read.
struct FleetTurn {
    wchar_t computer[kComputerNameChars] = {};
    int tag = 0;  // the caller's, handed back untouched

    // Before the run: the channels to change (empty: only read), and for a
    // change per channel its edits (see CommandChange).
    StringList names;
    GrowArrayOf<ChannelEdit> edits{16};

    // Written by the turn's thread, read once its notice has come.
    DWORD error = 0;  // of the session or the reading: the computer is not (fully) read
    ChannelChangeFailures failures;
    std::unique_ptr<ChannelScanResult> scan;  // the reading, when the session opened
    bool changed = false;                     // it had channels to change
    FILETIME readAt = {};                     // when the reading ended (UTC)
};

class FleetJob {
public:
    // On a thread of the pool: turn's turn has ended (turn >= 0), or every
    // thread has ended (turn -1, the last notice of the run).
    using Notify = void (*)(void* context, int turn);

    FleetJob(Notify notify, void* context) : notify_(notify), context_(context) {}
    // Stops taking computers and waits for the threads.
    ~FleetJob();
    FleetJob(const FleetJob&) = delete;
    FleetJob& operator=(const FleetJob&) = delete;

    // Turns for count computers, every field at its start; false when memory
    // ran out. Only while no run is going on.
    bool Prepare(int count);
    int TurnCount() const { return count_; }
    FleetTurn& Turn(int index) { return turns_[index]; }

    // Runs every turn on up to parallel threads (1 to kMaxParallelReads):
    // the session (as login's account when it has a user, else the
    // account running the program), change on each turn that names channels,
    // then the channels read with the event times history asks for. The
    // password is wiped from the job's copy when the run ends. False when a
    // run is going on or no thread could be started; nothing ran then.
    bool Start(const CommandChange& change, const Credentials* login, const HistoryReading& history, int parallel);
    bool Running() const { return threads_.Running(); }
    // Any thread: no further computer is taken; those in flight end their turn.
    void Cancel() { threads_.Stop(); }
    bool Cancelled() const { return threads_.Stopped(); }
    // Any thread (the window closing): the turns in flight stop too, before
    // their next service call, and fail with ERROR_CANCELLED.
    void Abort()
    {
        InterlockedExchange(&aborted_, 1);
        Cancel();
    }
    bool Aborted() const { return InterlockedCompareExchange(&aborted_, 0, 0) != 0; }
    // Waits for every thread of the run.
    void Wait();
    // Counts the runs started, so that a late notice of an earlier one can
    // be told apart; it changes only while no run is going on.
    unsigned Serial() const { return serial_; }
    // Turns ended, and of those the ones whose computer could not be read.
    int Done() const { return static_cast<int>(InterlockedCompareExchange(&done_, 0, 0)); }
    int Failed() const { return static_cast<int>(InterlockedCompareExchange(&failed_, 0, 0)); }

private:
    static void TakeTurn(void* self, int index);
    static void RunEnded(void* self);
    void RunTurn(FleetTurn& turn);

    Notify notify_;
    void* context_;
    std::unique_ptr<FleetTurn[]> turns_;
    int count_ = 0;
    CommandChange change_;
    Credentials login_;
    bool hasLogin_ = false;
    HistoryReading history_;
    unsigned serial_ = 0;
    mutable volatile LONG done_ = 0;
    mutable volatile LONG failed_ = 0;
    mutable volatile LONG aborted_ = 0;
    WorkerThreads threads_;  // last: its threads end before the turns go
};
