#include "preview/LatestJobWorker.h"

#include <QCoreApplication>
#include <QThreadPool>

struct LatestJobWorker::Shared
{
    mutable QMutex lock;
    Job pending;
    bool running = false;
};

namespace {
// Full-size decodes of every preview in the process. Each loader runs at most
// one at a time, and there are two loaders at most, so a small pool of its
// own keeps them off the thumbnail decoders' and the shared pool's threads.
//
// The pool outlives every loader on purpose (a closing view never waits for
// its decode); when the application quits, decodes not yet started are
// dropped and the running ones are let finish before teardown begins.
QThreadPool &previewPool()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setObjectName(QStringLiteral("ImagePreview"));
        created->setMaxThreadCount(4);
        if (QCoreApplication *application = QCoreApplication::instance()) {
            QObject::connect(application, &QCoreApplication::aboutToQuit, created, [created] {
                created->clear();
                created->waitForDone();
            });
        }
        return created;
    }();
    return *pool;
}
} // namespace

LatestJobWorker::LatestJobWorker() : m_shared(std::make_shared<Shared>()) {}

LatestJobWorker::~LatestJobWorker()
{
    cancelPending();
}

void LatestJobWorker::submit(Job job)
{
    {
        const QMutexLocker locker(&m_shared->lock);
        m_shared->pending = std::move(job);
        if (m_shared->running)
            return;
        m_shared->running = true;
    }
    previewPool().start([shared = m_shared] { drain(shared); });
}

void LatestJobWorker::drain(const std::shared_ptr<Shared> &shared)
{
    for (;;) {
        Job job;
        {
            const QMutexLocker locker(&shared->lock);
            if (!shared->pending) {
                shared->running = false;
                return;
            }
            job = std::move(shared->pending);
            shared->pending = nullptr;
        }
        job();
    }
}

bool LatestJobWorker::cancelPending()
{
    const QMutexLocker locker(&m_shared->lock);
    const bool had = bool(m_shared->pending);
    m_shared->pending = nullptr;
    return had;
}

bool LatestJobWorker::isRunning() const
{
    const QMutexLocker locker(&m_shared->lock);
    return m_shared->running;
}
