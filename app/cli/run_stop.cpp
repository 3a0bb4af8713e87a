/*
 * One flag per process, set by any thread and read with interlocked calls; nothing here resets it.
 */
#include "app/cli/run_stop.h"

#include <windows.h>

namespace {

volatile LONG stopRequested = 0;

}  // namespace

void RequestRunStop()
{
    InterlockedExchange(&stopRequested, 1);
}

bool RunStopRequested()
{
    return InterlockedCompareExchange(&stopRequested, 0, 0) != 0;
}
