// A few threads that take numbered tasks in turn, each task once, until none
// is left or a stop is asked: the pools that read and change several
// computers at a time, on the command line and in the window.
#pragma once

#include <windows.h>

#include "util/handles.h"

class WorkerThreads {
public:
    // The most threads a pool starts.
    static constexpr int kMostThreads = 64;

    // On a pool thread: task index (0 to count - 1).
    using Task = void (*)(void* context, int index);
    // On the last pool thread to end, after its last task; once per run.
    using Finished = void (*)(void* context);

    WorkerThreads() = default;
    // Stops taking tasks and waits for the threads.
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Starts up to parallel threads (1 to kMostThreads, never more than
    // count) that run task for 0 .. count - 1; finished (may be null) comes
    // after the last. stackBytes: each thread's reserve, 0 for the
    // program's default. Returns the threads started: 0 when none could be
    // (nothing runs then) or a run is going on.
    int Start(int count, int parallel, Task task, Finished finished, void* context, unsigned stackBytes = 0);
    // Runs every task on the calling thread, for when no thread can be had.
    void RunHere(int count, Task task, void* context);
    bool Running() const { return threadCount_ > 0; }
    // Any thread: no further task is taken; those running end as they do.
    void Stop() { InterlockedExchange(&stopped_, 1); }
    bool Stopped() const { return InterlockedCompareExchange(&stopped_, 0, 0) != 0; }
    // Waits for every thread of the run.
    void Wait();

private:
    static unsigned __stdcall Worker(void* self);
    void TakeTasks();

    Task task_ = nullptr;
    Finished finished_ = nullptr;
    void* context_ = nullptr;
    int count_ = 0;
    FileHandle threads_[kMostThreads];
    int threadCount_ = 0;
    mutable volatile LONG stopped_ = 0;
    volatile LONG next_ = 0;
    volatile LONG running_ = 0;  // threads not yet ended
};
