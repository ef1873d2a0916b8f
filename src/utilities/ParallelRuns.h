#pragma once

#include <QtGlobal>

#include <functional>

// Splits work over a large list into a few runs of neighbouring elements and
// makes them at once: the first on the calling thread, the others on threads
// kept for this (apart from the shared pool, so the work never waits behind
// thumbnail decodes). Used where one list of tens of thousands of entries is
// read, keyed or sorted while the user waits for a folder to appear.
namespace ParallelRuns {
// At most this many runs (more only queue up on the same caches and locks).
constexpr int mostRuns = 4;

// How many runs `count` elements make when no run is shorter than
// `shortestRun`: 1 (all on the calling thread) up to mostRuns.
int runsFor(qsizetype count, qsizetype shortestRun);

// The first element of run `run` of `runs` over `count` elements; the run
// ends where the next begins (run `runs` begins at `count`).
inline qsizetype runBegin(qsizetype count, int runs, int run)
{
    return count * run / runs;
}

// Calls work(run, begin, end) for each of `runs` runs over `count` elements
// and returns when all are done. `work` must be safe to call from several
// threads at once for different runs.
void forEachRun(qsizetype count, int runs, const std::function<void(int run, qsizetype begin, qsizetype end)> &work);
} // namespace ParallelRuns
