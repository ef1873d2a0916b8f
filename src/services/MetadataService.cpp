/*
 * Reads an image's camera facts through the image layer and turns them into a FileMetadata, behind
 * a cached loader. metadata() hands each path to the loader, with readImageProperties as the read
 * to run on a miss. That read checks that the path can be encoded, loads the properties and
 * converts them in extractMetadata. extractMetadata formats the exposure with shutterSpeedText and
 * parses the capture date with the shared EXIF date parser.
 */
#include "services/MetadataService.h"

#include "platform/FileNames.h"
#include "platform/ImageLoader.h"
#include "services/ExifDateText.h"

#include <cmath>
#include <limits>

// A null argument is replaced by a default-constructed ExifToolService, so exifToolService()
// always has an object to dereference.
MetadataService::MetadataService(std::unique_ptr<ExifToolService> exifToolService, int cacheCapacity)
    : m_exifToolService(exifToolService ? std::move(exifToolService) : std::make_unique<ExifToolService>()),
      // Facts are background work: the UI thread and the decoders of visible
      // thumbnails come first.
      m_loader(QStringLiteral("MetadataService"), QStringLiteral("reads"), cacheCapacity,
               CachedFileLoader<FileMetadata>::Joining::readEach)
{
}

MetadataService::~MetadataService() = default;

QFuture<std::optional<FileMetadata>> MetadataService::metadata(const QString &path)
{
    // The service's turn ends with the lookup; a miss is read on the pool.
    return m_loader.requestRead(path, &MetadataService::readImageProperties);
}

std::optional<FileMetadata> MetadataService::readImageProperties(const QString &path)
{
    // Such a path, encoded, names another file: its facts are not this one's.
    if (!FileNames::isRepresentable(path))
        return std::nullopt;
    const std::optional<ImageProperties> properties = ImageLoader::readProperties(path);
    if (!properties)
        return std::nullopt;
    return extractMetadata(*properties);
}

FileMetadata MetadataService::extractMetadata(const ImageProperties &properties)
{
    FileMetadata metadata;
    if (properties.dateTimeOriginal)
        metadata.dateTaken = parseExifDate(*properties.dateTimeOriginal);
    if (properties.isoSpeedRatings && !properties.isoSpeedRatings->isEmpty()) {
        // Only the first ISO value counts; one outside int's range leaves iso absent instead of
        // wrapping around.
        const qint64 iso = properties.isoSpeedRatings->first();
        if (iso >= std::numeric_limits<int>::min() && iso <= std::numeric_limits<int>::max())
            metadata.iso = int(iso);
    }
    metadata.aperture = properties.fNumber;
    metadata.focalLength = properties.focalLength;
    if (properties.exposureTime)
        metadata.shutterSpeed = shutterSpeedText(*properties.exposureTime);
    metadata.cameraMake = properties.make;
    metadata.cameraModel = properties.model;
    // An invalid pixel size leaves width and height at FileMetadata's defaults.
    if (properties.pixelSize.isValid()) {
        metadata.width = properties.pixelSize.width();
        metadata.height = properties.pixelSize.height();
    }
    return metadata;
}

std::optional<QDateTime> MetadataService::parseExifDate(const QString &text)
{
    return ExifDateText::parse(text);
}

std::optional<QString> MetadataService::shutterSpeedText(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::nullopt;
    // From one second up the time gets one decimal: 2.5 gives "2.5s" and 1 gives "1.0s".
    if (seconds >= 1)
        return QString::asprintf("%.1fs", seconds);
    // Times below a second are shown as the reciprocal, truncated: 0.5 s gives "1/2s", and 0.003 s
    // gives 333.33, so "1/333s".
    const double reciprocal = 1.0 / seconds;
    // 2^63 itself does not fit; anything below it truncates safely.
    if (!std::isfinite(reciprocal) || reciprocal >= 9223372036854775808.0)
        return std::nullopt;
    return QStringLiteral("1/%1s").arg(qint64(reciprocal));
}
