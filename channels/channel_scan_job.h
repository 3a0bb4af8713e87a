// One scan of a session's channels on a thread of its own, so that the
// window stays responsive while a slow computer answers.
#pragma once

#include <windows.h>

#include "channels/channel_job_thread.h"
#include "channels/channel_scan.h"

class EventLogSession;

class ChannelScanJob : public ChannelJob {
public:
    ChannelScanJob(Notify notify, void* context) : ChannelJob(notify, context) {}
    ~ChannelScanJob();

    // Starts reading session's channels into a fresh result. The session
    // must stay open and unchanged until Wait returns. False when a scan is
    // running already or no thread could be started.
    bool Start(const EventLogSession& session, const HistoryReading& history = HistoryReading());
    ChannelScanResult& Result() { return *result_; }

private:
    static void Run(void* job, ScanControl& control);

    const EventLogSession* session_ = nullptr;
    HistoryReading history_;
    ChannelScanResult* result_ = nullptr;
};
