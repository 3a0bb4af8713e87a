/*
 * Runs ReadChannels on a thread of the job into a fresh ChannelScanResult and keeps its return
 * code in the result's error field. The destructor cancels and waits for that thread before it
 * frees the result.
 */
#include "channels/channel_scan_job.h"

#include <new>

ChannelScanJob::~ChannelScanJob()
{
    thread_.Cancel();
    thread_.Wait();
    delete result_;
}

bool ChannelScanJob::Start(const EventLogSession& session, const HistoryReading& history)
{
    if (Running())
        return false;
    delete result_;
    result_ = new (std::nothrow) ChannelScanResult;
    if (!result_)
        return false;
    session_ = &session;
    history_ = history;
    return thread_.Start(&ChannelScanJob::Run, this);
}

void ChannelScanJob::Run(void* job, ScanControl& control)
{
    ChannelScanJob* self = static_cast<ChannelScanJob*>(job);
    self->result_->error = ReadChannels(*self->session_, *self->result_, &control, self->history_);
}
