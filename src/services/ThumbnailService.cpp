#include "services/ThumbnailService.h"

#include "models/FileType.h"
#include "platform/FileNames.h"
#include "platform/ImageLoader.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <memory>

ThumbnailService::ThumbnailService(int cacheCapacity, QSize thumbnailSize, Decoder decoder)
    : m_thumbnailSize(thumbnailSize), m_decoder(decoder ? std::move(decoder) : Decoder(&ImageLoader::loadThumbnail)),
      // One decode per core; they are background work next to the UI thread.
      m_loader(QStringLiteral("ThumbnailService"), QStringLiteral("decodes"), cacheCapacity,
               CachedFileLoader<QImage>::Joining::join)
{
}

ThumbnailService::~ThumbnailService() = default;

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
    return m_loader.request(
        path, [this, preload](const FileCacheKey &key) { startDecode(key, preload); },
        [this, preload](const FileCacheKey &key) {
            // Wanted again: a dropped preload of it is taken back; a cell's
            // request makes it no preload at all.
            if (const DropFlag flag = m_preloads.value(key)) {
                flag->store(false);
                if (!preload)
                    m_preloads.remove(key);
            }
        });
}

void ThumbnailService::startDecode(const FileCacheKey &key, bool preload)
{
    DropFlag dropped;
    if (preload) {
        dropped = std::make_shared<std::atomic<bool>>(false);
        m_preloads.insert(key, dropped);
    }
    m_loader.pool().start(
        [this, key, dropped] {
            if (dropped && dropped->load()) {
                m_loader.submit([this, key] { finishDecode(key, std::nullopt, true); });
                return;
            }
            ++m_decodeCount;
            const std::optional<QImage> image = generateThumbnail(key.path);
            m_loader.submit([this, key, image] { finishDecode(key, image, false); });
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
    m_loader.finish(key, image);
}

QFuture<std::optional<QImage>> ThumbnailService::loadThumbnail(const QString &path)
{
    return QtConcurrent::run(&m_loader.pool(), [this, path] { return generateThumbnail(path); });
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
    m_loader.submit([this] {
        for (const DropFlag &flag : std::as_const(m_preloads))
            flag->store(true);
    });
    QList<QFuture<std::optional<QImage>>> requests;
    for (const QString &path : paths) {
        const FileType type = detectFileType(path);
        if ((type == FileType::photo || type == FileType::raw) && !m_loader.cache().contains(FileCacheKey::of(path)))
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
    // Counted by hand rather than with QtFuture::whenAll, whose Qt 6.4 form
    // can crash when its last request finishes while the service is being
    // destroyed (its own promise is started from that late continuation).
    struct Remaining
    {
        QPromise<int> promise;
        std::atomic<int> count;
    };
    auto remaining = std::make_shared<Remaining>();
    remaining->count = started;
    remaining->promise.start();
    QFuture<int> all = remaining->promise.future();
    for (QFuture<std::optional<QImage>> &request : requests)
        request.then(QtFuture::Launch::Sync, [remaining, started](const QFuture<std::optional<QImage>> &) {
            if (--remaining->count == 0) {
                remaining->promise.addResult(started);
                remaining->promise.finish();
            }
        });
    return all;
}

QFuture<int> ThumbnailService::inProgressCount()
{
    return m_loader.submit([this] { return m_loader.runningCount(); });
}
