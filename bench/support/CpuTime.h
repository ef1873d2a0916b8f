#pragma once

#include <time.h>

// Processor time in milliseconds: the calling thread's (what a step costs the
// thread, without the time it waited for a core on a busy machine), or the
// whole process's (every thread of work split over several).
inline double cpuMs(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline double threadCpuMs()
{
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}

inline double processCpuMs()
{
    return cpuMs(CLOCK_PROCESS_CPUTIME_ID);
}
