#include "utilities/ParallelRuns.h"

#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <vector>

namespace {
QThreadPool &runPool()
{
    // Never destroyed: a run may still be finishing while static objects
    // go away at exit, and the threads stay alive between lists.
    static QThreadPool *pool = [] {
        auto *threads = new QThreadPool;
        threads->setObjectName(QStringLiteral("ParallelRuns"));
        threads->setMaxThreadCount(ParallelRuns::mostRuns - 1);
        threads->setExpiryTimeout(-1);
        return threads;
    }();
    return *pool;
}
} // namespace

namespace ParallelRuns {
int runsFor(qsizetype count, qsizetype shortestRun)
{
    const int cores = std::max(1, QThread::idealThreadCount());
    return int(std::clamp<qsizetype>(count / std::max<qsizetype>(shortestRun, 1), 1, std::min(mostRuns, cores)));
}

void forEachRun(qsizetype count, int runs, const std::function<void(int run, qsizetype begin, qsizetype end)> &work)
{
    runs = std::max(runs, 1);
    std::vector<QFuture<void>> others;
    others.reserve(size_t(runs - 1));
    for (int run = 1; run < runs; ++run)
        others.push_back(QtConcurrent::run(&runPool(), [&work, count, runs, run] {
            work(run, runBegin(count, runs, run), runBegin(count, runs, run + 1));
        }));
    // The other runs use `work` and what it refers to: every one is waited
    // for, whichever run fails (a failed allocation), before anything goes;
    // then the first failure is passed on.
    const auto waitForOthers = [&others] {
        std::exception_ptr failure;
        for (QFuture<void> &other : others) {
            try {
                other.waitForFinished();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        return failure;
    };
    try {
        work(0, 0, runBegin(count, runs, 1));
    } catch (...) {
        waitForOthers();
        throw;
    }
    if (const std::exception_ptr failure = waitForOthers())
        std::rethrow_exception(failure);
}
} // namespace ParallelRuns
