#include "services/ThumbnailService.h"

#include "models/FileType.h"
#include "platform/FileNames.h"
#include "platform/ImageLoader.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

ThumbnailService::ThumbnailService(int cacheCapacity, QSize thumbnailSize, Decoder decoder)
    : m_thumbnailSize(thumbnailSize), m_decoder(decoder ? std::move(decoder) : Decoder(&ImageLoader::loadThumbnail)),
      m_cache(cacheCapacity)
{
    m_decodePool.setObjectName(QStringLiteral("ThumbnailService decodes"));
    // One decode per core; they are background work next to the UI thread.
    m_decodePool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    m_decodePool.setThreadPriority(QThread::LowPriority);
}

ThumbnailService::~ThumbnailService()
{
    m_decodePool.waitForDone();
    m_executor.waitForIdle();
}

namespace {
// Pool priorities: the cells on screen before the preloads.
constexpr int shownPriority = 1;
constexpr int preloadPriority = 0;
} // namespace

QFuture<std::optional<QImage>> ThumbnailService::thumbnail(const QString &path)
{
    return request(path, false);
}

QFuture<std::optional<QImage>> ThumbnailService::request(const QString &path, bool preload)
{
    auto promise = std::make_shared<QPromise<std::optional<QImage>>>();
    QFuture<std::optional<QImage>> future = promise->future();
    promise->start();
    m_executor.submit([this, path, promise, preload] {
        const FileCacheKey key = FileCacheKey::of(path);
        if (std::optional<QImage> cached = m_cache.innerCache().get(key)) {
            promise->addResult(cached);
            promise->finish();
            return;
        }
        auto running = m_inProgress.find(key);
        if (running != m_inProgress.end()) {
            running->append(promise); // join the decode already under way
            // Wanted again: a dropped preload of it is taken back; a cell's
            // request makes it no preload at all.
            if (const DropFlag flag = m_preloads.value(key)) {
                flag->store(false);
                if (!preload)
                    m_preloads.remove(key);
            }
            return;
        }
        m_inProgress.insert(key, {promise});
        startDecode(key, preload);
    });
    return future;
}

void ThumbnailService::startDecode(const FileCacheKey &key, bool preload)
{
    DropFlag dropped;
    if (preload) {
        dropped = std::make_shared<std::atomic<bool>>(false);
        m_preloads.insert(key, dropped);
    }
    m_decodePool.start(
        [this, key, dropped] {
            if (dropped && dropped->load()) {
                m_executor.submit([this, key] { finishDecode(key, std::nullopt, true); });
                return;
            }
            ++m_decodeCount;
            const std::optional<QImage> image = generateThumbnail(key.path);
            m_executor.submit([this, key, image] { finishDecode(key, image, false); });
        },
        preload ? preloadPriority : shownPriority);
}

void ThumbnailService::finishDecode(const FileCacheKey &key, const std::optional<QImage> &image, bool skipped)
{
    const DropFlag flag = m_preloads.take(key);
    if (skipped && !(flag && flag->load())) {
        // Dropped, then wanted again before the drop was seen (a cell asked,
        // or a new preload): decode it after all.
        startDecode(key, bool(flag));
        return;
    }
    if (image)
        m_cache.innerCache().set(key, *image);
    const QList<Promise> waiting = m_inProgress.take(key);
    for (const Promise &promise : waiting) {
        promise->addResult(image);
        promise->finish();
    }
}

QFuture<std::optional<QImage>> ThumbnailService::loadThumbnail(const QString &path)
{
    return QtConcurrent::run(&m_decodePool, [this, path] { return generateThumbnail(path); });
}

std::optional<QImage> ThumbnailService::generateThumbnail(const QString &path) const
{
    // Such a path, encoded, names another file: its picture is not this one's.
    if (!FileNames::isRepresentable(path))
        return std::nullopt;
    const int maxPixelSize = std::max(m_thumbnailSize.width(), m_thumbnailSize.height());
    QImage image = m_decoder(path, maxPixelSize);
    if (image.isNull())
        image = m_decoder(path, maxPixelSize); // the second attempt of the decode rule
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> ThumbnailService::makeThumbnailImage(const QString &path, QSize size)
{
    const QImage image = ImageLoader::loadThumbnail(path, std::max(size.width(), size.height()));
    if (image.isNull())
        return std::nullopt;
    return image;
}

QFuture<int> ThumbnailService::preloadThumbnails(const QStringList &paths)
{
    // The previous preload's decodes not yet started are dropped: they were
    // for a folder or a part of one that is no longer in view.
    m_executor.submit([this] {
        for (const DropFlag &flag : std::as_const(m_preloads))
            flag->store(true);
    });
    QList<QFuture<std::optional<QImage>>> requests;
    for (const QString &path : paths) {
        const FileType type = detectFileType(path);
        if ((type == FileType::photo || type == FileType::raw) &&
            !m_cache.innerCache().contains(FileCacheKey::of(path)))
            requests.append(request(path, true));
    }
    const int started = int(requests.size());
    if (requests.isEmpty()) {
        QPromise<int> promise;
        QFuture<int> future = promise.future();
        promise.start();
        promise.addResult(0);
        promise.finish();
        return future;
    }
    return QtFuture::whenAll(requests.begin(), requests.end()).then([started](const auto &) { return started; });
}

QFuture<int> ThumbnailService::inProgressCount()
{
    return m_executor.submit([this] { return int(m_inProgress.size()); });
}
