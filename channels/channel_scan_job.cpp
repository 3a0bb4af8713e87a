#include "channels/channel_scan_job.h"

#include <process.h>

#include <new>


ChannelScanJob::~ChannelScanJob()
{
    Cancel();
    Wait();
    delete result_;
}

bool ChannelScanJob::Start(const EventLogSession& session)
{
    if (Running())
        return false;
    delete result_;
    result_ = new (std::nothrow) ChannelScanResult;
    if (!result_)
        return false;
    control_.Reset();
    session_ = &session;
    ++serial_;
    const uintptr_t thread = _beginthreadex(nullptr, 0, &ChannelScanJob::Run, this, 0, nullptr);
    if (thread == 0)
        return false;
    thread_.Attach(reinterpret_cast<HANDLE>(thread));
    return true;
}

void ChannelScanJob::Wait()
{
    if (!thread_)
        return;
    WaitForSingleObject(thread_.Get(), INFINITE);
    thread_.Close();
}

unsigned __stdcall ChannelScanJob::Run(void* context)
{
    ChannelScanJob* job = static_cast<ChannelScanJob*>(context);
    job->result_->error = ReadChannels(*job->session_, *job->result_, &job->control_);
    job->control_.Done();
    return 0;
}
