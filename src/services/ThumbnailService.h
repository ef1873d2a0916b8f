#pragma once

#include "services/CachedFileLoader.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Makes the small images of photo and RAW files shown by the explorer's grid,
// the information sheet and the preview's fallback, and keeps the last 1000.
//
// Phases and threads:
//  - thumbnail() hands its bookkeeping (cache lookup, joining a decode already
//    running for the file) to the service's serial executor, so checking and
//    registering a decode happen in one uninterrupted step: however many
//    requests arrive for one file, at most one decode runs for it, and every
//    request waiting on it receives the same image.
//  - the decode itself runs on a private utility-priority pool through the
//    image layer (ImageLoader::loadThumbnail), never on the service's worker
//    and never on the UI thread.
//  - when it ends, the executor stores a present image in the cache, removes
//    the file from the running set and answers every waiting request.
// Entries are keyed by path, size and modification time, so a rewritten file
// is decoded again. A failed decode is not cached. Cancelling a request's
// future does not stop its decode; the image is still cached.
class ThumbnailService
{
public:
    using Decoder = std::function<QImage(const QString &path, int maxPixelSize)>;

    static constexpr int kCacheCapacity = 1000;
    // The bound of every thumbnail: the grid's cells are at most 150 points
    // wide, and 200 pixels keeps them sharp while 1000 cached images stay
    // around 100-160 MB.
    static constexpr int kThumbnailPixelSize = 200;

    // `decoder` replaces the image layer (tests count decodes with it).
    explicit ThumbnailService(int cacheCapacity = kCacheCapacity,
                              QSize thumbnailSize = QSize(kThumbnailPixelSize, kThumbnailPixelSize),
                              Decoder decoder = {});
    ~ThumbnailService();

    ThumbnailService(const ThumbnailService &) = delete;
    ThumbnailService &operator=(const ThumbnailService &) = delete;

    // The thumbnail of the file at `path`; absent (a null result) when it
    // cannot be decoded. Never fails. The future finishes on a worker thread.
    QFuture<std::optional<QImage>> thumbnail(const QString &path);

    // Decodes without touching the cache or joining other requests.
    QFuture<std::optional<QImage>> loadThumbnail(const QString &path);

    // Requests the thumbnail of every photo and RAW file of `paths` that is
    // not cached yet (other types are skipped); the future finishes when all
    // of them have. Gives how many requests it started.
    //
    // Preloads wait behind the thumbnails asked for by thumbnail() (the cells
    // on screen), and a new preload drops the decodes of the previous one
    // that have not started (they answer with no image), unless a cell has
    // asked for that file meanwhile.
    QFuture<int> preloadThumbnails(const QStringList &paths);

    // The decode steps: the image layer at thumbnailSize's larger side, and
    // one more attempt when that gives nothing.
    std::optional<QImage> generateThumbnail(const QString &path) const;
    static std::optional<QImage> makeThumbnailImage(const QString &path, QSize size);

    QSize thumbnailSize() const { return m_thumbnailSize; }
    const LRUCache<FileCacheKey, QImage> &cache() const { return m_loader.cache(); }
    // How many files are being decoded right now (asked in the service's turn).
    QFuture<int> inProgressCount();
    // How many decodes (generateThumbnail calls) have been started in total.
    int decodeCount() const { return m_decodeCount.load(); }

private:
    using DropFlag = std::shared_ptr<std::atomic<bool>>;
    QFuture<std::optional<QImage>> request(const QString &path, bool preload);
    void startDecode(const FileCacheKey &key, bool preload);
    void finishDecode(const FileCacheKey &key, const std::optional<QImage> &image, bool skipped);

    const QSize m_thumbnailSize;
    const Decoder m_decoder;
    // The preload decodes not yet asked for by a cell, with the flag that
    // drops them before they start. Touched only in the loader's turn.
    QHash<FileCacheKey, DropFlag> m_preloads;
    std::atomic<int> m_decodeCount{0};
    // Declared last, so it is destroyed first: it waits for the decodes and
    // the bookkeeping turns, which use the members above.
    CachedFileLoader<QImage> m_loader;
};
