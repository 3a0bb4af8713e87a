// One scan of a session's channels on a thread of its own, so that the
// window stays responsive while a slow computer answers.
#pragma once

#include <windows.h>

#include "channels/channel_job_thread.h"
#include "channels/channel_scan.h"

class EventLogSession;

class ChannelScanJob {
public:
    using Notify = ChannelJobThread::Notify;

    ChannelScanJob(Notify notify, void* context) : thread_(notify, context) {}
    ~ChannelScanJob();
    ChannelScanJob(const ChannelScanJob&) = delete;
    ChannelScanJob& operator=(const ChannelScanJob&) = delete;

    // Starts reading session's channels into a fresh result. The session
    // must stay open and unchanged until Wait returns. False when a scan is
    // running already or no thread could be started.
    bool Start(const EventLogSession& session);
    bool Running() const { return thread_.Running(); }
    // Any thread: the reading stops before its next service call.
    void Cancel() { thread_.Cancel(); }
    // Waits for the thread to end; the result is then complete (or cut
    // short when cancelled).
    void Wait() { thread_.Wait(); }

    unsigned Serial() const { return thread_.Serial(); }
    const ScanControl& Control() const { return thread_.Control(); }
    bool Cancelled() const { return thread_.Cancelled(); }
    ChannelScanResult& Result() { return *result_; }

private:
    static void Run(void* job, ScanControl& control);

    const EventLogSession* session_ = nullptr;
    ChannelScanResult* result_ = nullptr;
    ChannelJobThread thread_;  // last: ends before the result goes
};
