#pragma once

#include <QMutex>

#include <functional>
#include <memory>

// Runs the jobs of one owner one at a time, off the UI thread. A job handed
// in while another runs waits for it; a newer one takes the place of an older
// job still waiting, which then never runs. So however fast requests come, at
// most one job runs and one waits.
//
// The owner may go away while a job runs: the running job keeps the worker's
// shared part alive until it ends, and nothing waits for it, so closing a
// view never blocks on a decode.
class LatestJobWorker
{
public:
    using Job = std::function<void()>;

    LatestJobWorker();
    // Drops the waiting job; a running one finishes on its own.
    ~LatestJobWorker();

    LatestJobWorker(const LatestJobWorker &) = delete;
    LatestJobWorker &operator=(const LatestJobWorker &) = delete;

    void submit(Job job);
    // Takes back the waiting job, if any. Gives whether there was one.
    bool cancelPending();
    // Whether a job runs now (for tests).
    bool isRunning() const;

private:
    struct Shared;
    static void drain(const std::shared_ptr<Shared> &shared);

    std::shared_ptr<Shared> m_shared;
};
