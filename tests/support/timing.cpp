/*
 * A millisecond clock based on the high-resolution performance counter.
 */
#include "tests/support/timing.h"

#include <windows.h>

double Now()
{
    static LARGE_INTEGER frequency = {};
    // The frequency is fixed at system boot, so it is read once and kept.
    if (!frequency.QuadPart)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}
