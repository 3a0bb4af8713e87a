#include "channels/fleet_job.h"

#include <process.h>
#include <string.h>

#include <new>

#include "channels/event_log_session.h"

FleetJob::~FleetJob()
{
    Cancel();
    Wait();
}

bool FleetJob::Prepare(int count)
{
    if (Running())
        return false;
    turns_.reset();
    count_ = 0;
    if (count <= 0)
        return true;
    turns_.reset(new (std::nothrow) FleetTurn[count]);
    if (!turns_)
        return false;
    count_ = count;
    return true;
}

bool FleetJob::Start(const CommandChange& change, const Credentials* login, const HistoryReading& history,
                     int parallel)
{
    if (Running())
        return false;
    change_ = change;
    history_ = history;
    hasLogin_ = login && login->user[0];
    if (hasLogin_) {
        memcpy(login_.user, login->user, sizeof(login_.user));
        memcpy(login_.domain, login->domain, sizeof(login_.domain));
        memcpy(login_.password, login->password, sizeof(login_.password));
    }
    InterlockedExchange(&cancelled_, 0);
    InterlockedExchange(&next_, 0);
    InterlockedExchange(&done_, 0);
    InterlockedExchange(&failed_, 0);
    ++serial_;
    if (parallel < 1)
        parallel = 1;
    if (parallel > kMaxParallelReads)
        parallel = kMaxParallelReads;
    if (parallel > count_)
        parallel = count_ > 0 ? count_ : 1;
    // Counted before any thread starts, so that the first to end cannot
    // take itself for the last.
    InterlockedExchange(&running_, parallel);
    for (int i = 0; i < parallel; ++i) {
        const uintptr_t thread = _beginthreadex(nullptr, 0, &FleetJob::Worker, this, 0, nullptr);
        if (thread == 0) {
            // The threads that did start do every turn; those that did not
            // are no longer waited for.
            if (i == 0) {
                InterlockedExchange(&running_, 0);
                login_.Wipe();
                return false;
            }
            // The started ones may all have ended already: then this is the last.
            if (InterlockedExchangeAdd(&running_, -(parallel - i)) == parallel - i)
                notify_(context_, -1);
            break;
        }
        threads_[threadCount_++].Attach(reinterpret_cast<HANDLE>(thread));
    }
    return true;
}

void FleetJob::Wait()
{
    for (int i = 0; i < threadCount_; ++i) {
        WaitForSingleObject(threads_[i].Get(), INFINITE);
        threads_[i].Close();
    }
    threadCount_ = 0;
    login_.Wipe();
}

unsigned __stdcall FleetJob::Worker(void* self)
{
    FleetJob& job = *static_cast<FleetJob*>(self);
    while (!job.Cancelled()) {
        const LONG index = InterlockedIncrement(&job.next_) - 1;
        if (index >= job.count_)
            break;
        FleetTurn& turn = job.turns_[index];
        job.RunTurn(turn);
        if (turn.error != 0)
            InterlockedIncrement(&job.failed_);
        InterlockedIncrement(&job.done_);
        job.notify_(job.context_, static_cast<int>(index));
    }
    if (InterlockedDecrement(&job.running_) == 0) {
        job.login_.Wipe();
        job.notify_(job.context_, -1);
    }
    return 0;
}

void FleetJob::RunTurn(FleetTurn& turn)
{
    EventLogSession session;
    turn.error = session.OpenRemote(turn.computer, hasLogin_ ? &login_ : nullptr);
    if (turn.error != 0)
        return;
    turn.changed = turn.names.Count() > 0;
    if (turn.changed)
        RunChannelChanges(session, change_, turn.names, &turn.failures, nullptr,
                          change_.perChannel ? &turn.edits : nullptr);
    turn.scan.reset(new (std::nothrow) ChannelScanResult);
    if (!turn.scan) {
        turn.error = ERROR_NOT_ENOUGH_MEMORY;
        return;
    }
    turn.error = ReadChannels(session, *turn.scan, nullptr, history_);
    turn.scan->error = turn.error;
    GetSystemTimeAsFileTime(&turn.readAt);
}
