/*
 * Runs a batch's files one at a time, in list order, on a single-thread pool, while image
 * encodings for later files run ahead on a separate encoder pool limited by a pixel budget. The
 * worker never changes the run's state itself: each status, count and the final state are posted
 * as queued calls to the object. The cancel flag and the encoder pool sit in a Shared block that
 * the worker holds through its own shared_ptr. The last thing the worker posts emits finished(),
 * then deletes the object when auto-delete is set.
 */
#include "services/FileBatchRun.h"

#include "platform/ImageLoader.h"

#include <QtConcurrent>

#include <atomic>
#include <deque>

// What the worker shares with the run object, which may go first.
struct FileBatchRun::Shared
{
    // Written by stop() and the destructor on the object's thread and read by the worker before
    // each file, so it must be atomic.
    std::atomic<bool> cancelled{false};
    QThreadPool encoders;
};

FileBatchRun::FileBatchRun(QList<FileItem> files, Steps steps, QObject *parent)
    : QObject(parent), m_files(std::move(files)), m_steps(std::move(steps)), m_shared(std::make_shared<Shared>())
{
    // One thread, so files are handled strictly in order and only one at a time.
    m_fileThread.setMaxThreadCount(1);
    // At least one encoder thread, whatever idealThreadCount reports.
    m_shared->encoders.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

FileBatchRun::~FileBatchRun()
{
    // Cancelling first means the worker ends after the file in hand, so this wait is short; the
    // encoder pool is waited on after it so no encoding outlives the object.
    m_shared->cancelled = true;
    m_fileThread.waitForDone();
    m_shared->encoders.waitForDone();
}

void FileBatchRun::start()
{
    if (m_started)
        return;
    m_started = true;
    m_running = true;
    m_processedCount = 0;
    m_failedCount = 0;
    // Files that will be passed over show as skipped from the start rather than pending.
    for (qsizetype index = 0; index < m_files.size(); ++index)
        m_statuses.insert(m_files.at(index).id,
                          passesOver(index) ? FileProcessingStatus::skipped() : FileProcessingStatus::pending());
    Q_EMIT progressChanged();
    m_fileThread.start([this] { work(); });
}

void FileBatchRun::stop()
{
    m_shared->cancelled = true;
    if (m_running) {
        m_running = false;
        Q_EMIT progressChanged();
    }
}

void FileBatchRun::post(std::function<void(FileBatchRun *)> change)
{
    // With `this` as context, the call runs on the object's thread in posting order, and Qt drops
    // it if the object is already destroyed.
    QMetaObject::invokeMethod(
        this, [this, change = std::move(change)] { change(this); }, Qt::QueuedConnection);
}

void FileBatchRun::work()
{
    struct Ahead
    {
        qsizetype index;
        qint64 pixels;
        Encoding future;
    };
    std::deque<Ahead> ahead;
    qint64 pixelsInFlight = 0;
    qsizetype nextToEncode = 0;
    const std::shared_ptr<Shared> shared = m_shared;

    auto startEncoding = [&shared](const FileImageEncoder::Request &request) {
        return QtConcurrent::run(&shared->encoders, [request] { return FileImageEncoder::encode(request); });
    };
    // Starts encodings for the files from the one in hand on, within the
    // budget; the file in hand is always started, whatever its size.
    auto fillAhead = [&](qsizetype current) {
        if (!m_steps.encodingFor)
            return;
        // One more encoding than there are threads, so a finished thread finds the next one
        // already queued.
        const int width = shared->encoders.maxThreadCount() + 1;
        // nextToEncode never moves back, so no file is encoded twice.
        nextToEncode = std::max(nextToEncode, current);
        while (nextToEncode < m_files.size() && qsizetype(ahead.size()) < width) {
            const std::optional<FileImageEncoder::Request> request =
                passesOver(nextToEncode) ? std::nullopt : m_steps.encodingFor(nextToEncode);
            if (!request) {
                ++nextToEncode;
                continue;
            }
            // A file whose properties cannot be read counts as 0 pixels against the budget.
            const std::optional<ImageProperties> properties = ImageLoader::readProperties(request->sourcePath);
            const qint64 pixels =
                properties ? qint64(properties->pixelSize.width()) * properties->pixelSize.height() : 0;
            // With 380M pixels in flight, a 24M file (404M > 400M) waits for a later call, and
            // nextToEncode stays on it. When nothing is ahead, even a 500M image starts.
            if (!ahead.empty() && pixelsInFlight + pixels > kPixelBudget)
                break;
            ahead.push_back({nextToEncode, pixels, startEncoding(*request)});
            pixelsInFlight += pixels;
            ++nextToEncode;
        }
    };

    for (qsizetype index = 0; index < m_files.size(); ++index) {
        if (shared->cancelled)
            break;
        if (m_beforeFile)
            m_beforeFile(index);
        const QUuid id = m_files.at(index).id;
        if (passesOver(index)) {
            post([id](FileBatchRun *run) {
                run->m_statuses.insert(id, FileProcessingStatus::skipped());
                ++run->m_processedCount;
                Q_EMIT run->statusChanged(id);
                Q_EMIT run->progressChanged();
            });
            continue;
        }
        const QString name = m_files.at(index).name;
        post([id, name](FileBatchRun *run) {
            run->m_statuses.insert(id, FileProcessingStatus::processing());
            run->m_currentFile = name;
            Q_EMIT run->statusChanged(id);
            Q_EMIT run->progressChanged();
        });
        fillAhead(index);

        Encoding encoding;
        // The front matches only if this file's encoding was started; otherwise `encoding` stays a
        // default, not valid future.
        if (!ahead.empty() && ahead.front().index == index) {
            encoding = ahead.front().future;
            pixelsInFlight -= ahead.front().pixels;
            ahead.pop_front();
        }
        // May block on the encoding; the worker does nothing else meanwhile.
        const FileProcessingStatus outcome = m_steps.process(index, encoding);

        post([id, outcome](FileBatchRun *run) {
            run->m_statuses.insert(id, outcome);
            // Failed outcomes go to failedCount; every other outcome counts as processed.
            if (outcome.state == FileProcessingStatus::State::failed)
                ++run->m_failedCount;
            else
                ++run->m_processedCount;
            Q_EMIT run->statusChanged(id);
            Q_EMIT run->progressChanged();
        });
    }
    // Work done ahead for files never reached is dropped unwritten.
    for (Ahead &pending : ahead)
        pending.future.cancel();

    // Posted after every file's post, so finished() always follows the last status change.
    post([](FileBatchRun *run) {
        run->m_currentFile.clear();
        run->m_running = false;
        run->m_finished = true;
        Q_EMIT run->progressChanged();
        Q_EMIT run->finished();
        if (run->m_autoDelete)
            run->deleteLater();
    });
}
