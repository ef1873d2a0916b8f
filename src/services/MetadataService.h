#pragma once

#include "models/FileMetadata.h"
#include "platform/ImageProperties.h"
#include "services/CachedFileLoader.h"
#include "services/ExifToolService.h"

#include <QFuture>

#include <memory>
#include <optional>

// Gives the camera facts of an image file (capture date, make and model, ISO,
// aperture, focal length, shutter speed, pixel size) as a FileMetadata, read
// through the image layer (never exiftool) and kept in an LRU cache.
//
// Threads: metadata() hands the cache lookup to the service's own serial
// executor; a miss is read on a private utility-priority pool, outside the
// service's turn, so other requests proceed meanwhile. Results are cached by
// path, size and modification time, so a rewritten file is read again. Two
// concurrent requests for the same uncached file both read it (reads are
// cheap and the second store replaces the first with an equal value).
//
// The service also owns an ExifToolService of its own, independent of the
// application's, for the users it is handed to (the AI analysis pipeline);
// nothing here uses it.
class MetadataService
{
public:
    // Both caches of the application hold this many files: enough for a few
    // folders' worth of browsing back and forth.
    static constexpr int kCacheCapacity = 1000;

    explicit MetadataService(std::unique_ptr<ExifToolService> exifToolService = nullptr,
                             int cacheCapacity = kCacheCapacity);
    ~MetadataService();

    MetadataService(const MetadataService &) = delete;
    MetadataService &operator=(const MetadataService &) = delete;

    // The facts of the file at `path`; absent when it cannot be read as an
    // image (such a result is not cached, so the next request reads again).
    // Never fails. The future finishes on a worker thread; continue on the UI
    // thread with continueOn(future, contextObject, ...).
    QFuture<std::optional<FileMetadata>> metadata(const QString &path);

    ExifToolService &exifToolService() { return *m_exifToolService; }
    const LRUCache<FileCacheKey, FileMetadata> &cache() const { return m_loader.cache(); }

    // The uncached read: the file's properties turned into facts.
    static std::optional<FileMetadata> readImageProperties(const QString &path);
    // Facts from properties; always a value, possibly with every field absent.
    static FileMetadata extractMetadata(const ImageProperties &properties);
    // "yyyy:MM:dd HH:mm:ss" in local time; absent when the text does not match.
    static std::optional<QDateTime> parseExifDate(const QString &text);
    // "2.0s" for 2 s and longer exposures, "1/250s" below 1 s; absent for 0,
    // negative and non-finite times and reciprocals beyond 64 bits.
    static std::optional<QString> shutterSpeedText(double seconds);

private:
    std::unique_ptr<ExifToolService> m_exifToolService;
    // Concurrent requests for one uncached file each read it.
    CachedFileLoader<FileMetadata> m_loader;
};
