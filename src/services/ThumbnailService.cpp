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

QFuture<std::optional<QImage>> ThumbnailService::thumbnail(const QString &path)
{
    auto promise = std::make_shared<QPromise<std::optional<QImage>>>();
    QFuture<std::optional<QImage>> future = promise->future();
    promise->start();
    m_executor.submit([this, path, promise] {
        const FileCacheKey key = FileCacheKey::of(path);
        if (std::optional<QImage> cached = m_cache.innerCache().get(key)) {
            promise->addResult(cached);
            promise->finish();
            return;
        }
        auto running = m_inProgress.find(key);
        if (running != m_inProgress.end()) {
            running->append(promise); // join the decode already under way
            return;
        }
        m_inProgress.insert(key, {promise});
        startDecode(key);
    });
    return future;
}

void ThumbnailService::startDecode(const FileCacheKey &key)
{
    ++m_decodeCount;
    m_decodePool.start([this, key] {
        const std::optional<QImage> image = generateThumbnail(key.path);
        m_executor.submit([this, key, image] { finishDecode(key, image); });
    });
}

void ThumbnailService::finishDecode(const FileCacheKey &key, const std::optional<QImage> &image)
{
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
    QList<QFuture<std::optional<QImage>>> requests;
    for (const QString &path : paths) {
        const FileType type = detectFileType(path);
        if ((type == FileType::photo || type == FileType::raw) &&
            !m_cache.innerCache().contains(FileCacheKey::of(path)))
            requests.append(thumbnail(path));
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
