/*
 * Runs one job's work on a thread of its own. Start stores the work and the job and launches Run,
 * which calls the work and then reports its end through the control. Wait joins the thread and
 * closes it.
 */
#include "channels/channel_job_thread.h"

#include <process.h>

ChannelJobThread::~ChannelJobThread()
{
    Cancel();
    Wait();
}

bool ChannelJobThread::Start(Work work, void* job, int found)
{
    if (Running())
        return false;
    control_.Reset(found);
    work_ = work;
    job_ = job;
    ++serial_;
    // work_, job_, the reset control and the new serial are all set before the thread exists, so
    // Run sees them.
    const uintptr_t thread = _beginthreadex(nullptr, 0, &ChannelJobThread::Run, this, 0, nullptr);
    if (thread == 0)
        return false;
    thread_.Attach(reinterpret_cast<HANDLE>(thread));
    return true;
}

void ChannelJobThread::Wait()
{
    if (!thread_)
        return;
    WaitForSingleObject(thread_.Get(), INFINITE);
    thread_.Close();
}

unsigned __stdcall ChannelJobThread::Run(void* self)
{
    ChannelJobThread* thread = static_cast<ChannelJobThread*>(self);
    thread->work_(thread->job_, thread->control_);
    thread->control_.Done();
    return 0;
}
