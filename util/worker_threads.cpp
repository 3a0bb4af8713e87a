/*
 * Runs numbered tasks on up to kMostThreads threads: each thread claims the next index from the
 * shared next_, so no index runs twice, until none is left or stopped_ is set; running_ counts
 * live threads, and the thread that brings it to zero calls finished. Wait joins and closes the
 * handles, and it must come between runs.
 */
#include "util/worker_threads.h"

#include <process.h>

WorkerThreads::~WorkerThreads()
{
    Stop();
    Wait();
}

int WorkerThreads::Start(int count, int parallel, Task task, Finished finished, void* context, unsigned stackBytes)
{
    if (Running() || count <= 0)
        return 0;
    task_ = task;
    finished_ = finished;
    context_ = context;
    count_ = count;
    InterlockedExchange(&stopped_, 0);
    InterlockedExchange(&next_, 0);
    if (parallel > count)
        parallel = count;
    if (parallel > kMostThreads)
        parallel = kMostThreads;
    if (parallel < 1)
        parallel = 1;
    // Counted before any thread starts, so that the first to end cannot
    // take itself for the last.
    InterlockedExchange(&running_, parallel);
    for (int i = 0; i < parallel; ++i) {
        const uintptr_t thread = _beginthreadex(nullptr, stackBytes, &WorkerThreads::Worker, this,
                                                stackBytes ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0, nullptr);
        if (thread == 0) {
            // The threads that did start take every task. They may all have
            // ended already: then this is the last.
            const LONG missing = parallel - i;
            // With parallel 4 failing at i = 2, missing is 2; if both started threads have already
            // ended, running_ was 2, so this call is the last. At i = 0 nothing ran and finished
            // is skipped.
            if (InterlockedExchangeAdd(&running_, -missing) == missing && i > 0 && finished_)
                finished_(context_);
            break;
        }
        threads_[threadCount_++].Attach(reinterpret_cast<HANDLE>(thread));
    }
    return threadCount_;
}

void WorkerThreads::RunHere(int count, Task task, void* context)
{
    for (int index = 0; index < count && !Stopped(); ++index)
        task(context, index);
}

void WorkerThreads::Wait()
{
    for (int i = 0; i < threadCount_; ++i) {
        WaitForSingleObject(threads_[i].Get(), INFINITE);
        threads_[i].Close();
    }
    threadCount_ = 0;
}

unsigned __stdcall WorkerThreads::Worker(void* self)
{
    WorkerThreads& pool = *static_cast<WorkerThreads*>(self);
    pool.TakeTasks();
    if (InterlockedDecrement(&pool.running_) == 0 && pool.finished_)
        pool.finished_(pool.context_);
    return 0;
}

void WorkerThreads::TakeTasks()
{
    while (!Stopped()) {
        // next_ keeps growing past count_ as each thread makes one last claim; any index at or
        // beyond count_ ends that thread.
        const LONG index = InterlockedIncrement(&next_) - 1;
        if (index >= count_)
            return;
        task_(context_, static_cast<int>(index));
    }
}
