// The thread under a scan or a change of channels: started once per run,
// told to stop between service calls, and telling its owner of new counts
// and of its end.
#pragma once

#include <windows.h>

#include "channels/channel_reader.h"
#include "util/handles.h"

class ChannelJobThread {
public:
    // Called on the job's thread: after each change of the counts (done
    // false) and once when the work has ended (done true).
    using Notify = void (*)(void* context, bool done);
    // The work itself, on the job's thread; control counts and stops it.
    using Work = void (*)(void* job, ScanControl& control);

    ChannelJobThread(Notify notify, void* context) : control_(notify, context) {}
    // Cancels work still running and waits for its thread.
    ~ChannelJobThread();
    ChannelJobThread(const ChannelJobThread&) = delete;
    ChannelJobThread& operator=(const ChannelJobThread&) = delete;

    // Runs work(job) on a new thread, the counts at none done of found.
    // False when one runs already or no thread could be started.
    bool Start(Work work, void* job, int found = 0);
    // Started and not yet waited for.
    bool Running() const { return static_cast<bool>(thread_); }
    // Any thread: the work stops before its next service call.
    void Cancel() { control_.Cancel(); }
    bool Cancelled() const { return control_.Cancelled(); }
    // Waits for the thread to end.
    void Wait();

    // Counts the runs started, so that a late notice of an earlier one can
    // be told apart; it changes only while no thread runs.
    unsigned Serial() const { return serial_; }
    const ScanControl& Control() const { return control_; }
    // For work run on the caller's thread when none could be started.
    ScanControl& Control() { return control_; }

private:
    class Notifier : public ScanControl {
    public:
        Notifier(Notify notify, void* context) : notify_(notify), context_(context) {}
        void Done() { notify_(context_, true); }

    protected:
        void CountsChanged() override { notify_(context_, false); }

    private:
        Notify notify_;
        void* context_;
    };

    static unsigned __stdcall Run(void* self);

    Notifier control_;
    Work work_ = nullptr;
    void* job_ = nullptr;
    FileHandle thread_;
    unsigned serial_ = 0;
};

// What a scan job and a change job share: the thread under them and its
// controls. Each job waits for the thread in its own destructor, before its
// state goes.
class ChannelJob {
public:
    using Notify = ChannelJobThread::Notify;

    ChannelJob(Notify notify, void* context) : thread_(notify, context) {}
    ChannelJob(const ChannelJob&) = delete;
    ChannelJob& operator=(const ChannelJob&) = delete;

    bool Running() const { return thread_.Running(); }
    // Any thread: a scan stops before its next service call, a change after
    // the channel in flight.
    void Cancel() { thread_.Cancel(); }
    // Waits for the thread to end; the result is then complete (or cut
    // short when cancelled).
    void Wait() { thread_.Wait(); }
    unsigned Serial() const { return thread_.Serial(); }
    const ScanControl& Control() const { return thread_.Control(); }
    bool Cancelled() const { return thread_.Cancelled(); }

protected:
    ~ChannelJob() = default;

    ChannelJobThread thread_;
};
