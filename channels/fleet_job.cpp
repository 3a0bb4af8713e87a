/*
 * Runs each prepared turn on a pool thread. Prepare allocates the turns, and Start copies the
 * change, the history settings and a plain copy of the login. The pool then calls TakeTurn once
 * per index and RunEnded once at the end. Each turn opens its own session, applies its changes,
 * reads its channels and bumps the shared counters before it notifies. The login copy is wiped by
 * RunEnded, by Wait, or on Start's failure paths.
 */
#include "channels/fleet_job.h"

#include <string.h>

#include <new>

#include "channels/event_log_session.h"

namespace {

// The stop a turn heeds between service calls: only the job's abort.
class TurnControl : public ScanControl {
public:
    explicit TurnControl(const FleetJob& job) : job_(job) {}
    bool Cancelled() const override { return job_.Aborted(); }

private:
    const FleetJob& job_;
};

}  // namespace

FleetJob::~FleetJob()
{
    Abort();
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
    // With nothrow, running out of memory returns false with count_ left at 0 rather than
    // throwing.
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
    // One plain copy for the run's threads, wiped when the run ends.
    hasLogin_ = login && login->user[0] && login->CopyTo(&login_);
    InterlockedExchange(&done_, 0);
    InterlockedExchange(&failed_, 0);
    InterlockedExchange(&aborted_, 0);
    ++serial_;
    if (count_ == 0) {
        login_.Wipe();
        return false;
    }
    if (threads_.Start(count_, parallel, &FleetJob::TakeTurn, &FleetJob::RunEnded, this) == 0) {
        login_.Wipe();
        return false;
    }
    return true;
}

void FleetJob::Wait()
{
    threads_.Wait();
    login_.Wipe();
}

void FleetJob::TakeTurn(void* self, int index)
{
    FleetJob& job = *static_cast<FleetJob*>(self);
    FleetTurn& turn = job.turns_[index];
    job.RunTurn(turn);
    // failed_ is bumped before done_, and interlocked operations keep that order, so a reader
    // whose Done includes this turn also sees its failure.
    if (turn.error != 0)
        InterlockedIncrement(&job.failed_);
    InterlockedIncrement(&job.done_);
    job.notify_(job.context_, index);
}

void FleetJob::RunEnded(void* self)
{
    FleetJob& job = *static_cast<FleetJob*>(self);
    job.login_.Wipe();
    job.notify_(job.context_, -1);
}

void FleetJob::RunTurn(FleetTurn& turn)
{
    TurnControl control(*this);
    EventLogSession session;
    // A session that fails leaves scan null and changed false, as Prepare set them.
    turn.error = session.OpenRemote(turn.computer, hasLogin_ ? &login_ : nullptr);
    if (turn.error != 0)
        return;
    turn.changed = turn.names.Count() > 0;
    if (turn.changed)
        RunChannelChanges(session, change_, turn.names, &turn.failures, &control,
                          change_.perChannel ? &turn.edits : nullptr);
    turn.scan.reset(new (std::nothrow) ChannelScanResult);
    if (!turn.scan) {
        turn.error = ERROR_NOT_ENOUGH_MEMORY;
        return;
    }
    turn.error = ReadChannels(session, *turn.scan, &control, history_);
    // A reading that completes after Abort is still marked ERROR_CANCELLED, so every turn in
    // flight at an abort fails alike.
    if (turn.error == 0 && Aborted())
        turn.error = ERROR_CANCELLED;
    turn.scan->error = turn.error;
    GetSystemTimeAsFileTime(&turn.readAt);
}
