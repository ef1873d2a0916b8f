/*
 * Re-encodes an image file as JPEG, PNG, TIFF or HEIC at a requested size and quality, carrying
 * its metadata over, and writes the result as a new file. outputFormatFor, keepsSourceExtension
 * and extensionFor decide the output format and the destination name from the request and the
 * source suffix. encode reads the declared properties first, derives the upright and target sizes,
 * decodes no larger than needed, corrects the target for the decoded picture, scales, and encodes
 * through HeifWriter or Qt's writers before embedding metadata. writeNewFile then stores the bytes
 * through a temporary file in the destination's directory.
 */
#include "platform/imaging/FileImageEncoder.h"

#include "models/FileType.h"
#include "platform/FileTransfer.h"
#include "platform/ImageLoader.h"
#include "platform/RegularFile.h"
#include "platform/imaging/HeifWriter.h"
#include "platform/imaging/ImageOrientation.h"
#include "platform/imaging/MetadataTransfer.h"
#include "utilities/Uuid.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <cerrno>
#include <cmath>

namespace {

QString lowerSuffix(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

// The decoded picture in a format every writer and the smooth scaler take.
QImage normalized(const QImage &image)
{
    // Alpha pictures become ARGB32 and others RGB32; a picture already in that format is returned
    // without conversion.
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    return image.format() == format ? image : image.convertToFormat(format);
}

// Encodes into memory through a QBuffer; a quality of -1 leaves the writer's default. A write
// error or empty output gives nullopt, never empty bytes.
std::optional<QByteArray> writeWithQt(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace

namespace FileImageEncoder {

OutputFormat outputFormatFor(ImageFormat format, const QString &sourcePath)
{
    switch (format) {
    case ImageFormat::jpeg:
        return OutputFormat::jpeg;
    case ImageFormat::png:
        return OutputFormat::png;
    case ImageFormat::heic:
        return OutputFormat::heic;
    case ImageFormat::original:
        break;
    }
    const QString suffix = lowerSuffix(sourcePath);
    if (suffix == QLatin1String("png"))
        return OutputFormat::png;
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return OutputFormat::tiff;
    if (suffix == QLatin1String("heic") || suffix == QLatin1String("heif") || suffix == QLatin1String("hif"))
        return OutputFormat::heic;
    return OutputFormat::jpeg;
}

// True when the source suffix, in any letter case, already names the output format: JPEG from
// a.JPE keeps it, PNG from a.jpg does not.
bool keepsSourceExtension(OutputFormat format, const QString &sourcePath)
{
    const QString suffix = lowerSuffix(sourcePath);
    switch (format) {
    case OutputFormat::jpeg:
        return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpe");
    case OutputFormat::png:
        return suffix == QLatin1String("png");
    case OutputFormat::tiff:
        return suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
    case OutputFormat::heic:
        return suffix == QLatin1String("heic") || suffix == QLatin1String("heif") || suffix == QLatin1String("hif");
    }
    return false;
}

// The spellings used when the source extension is not kept.
QString extensionFor(OutputFormat format)
{
    switch (format) {
    case OutputFormat::jpeg:
        return QStringLiteral("jpg");
    case OutputFormat::png:
        return QStringLiteral("png");
    case OutputFormat::tiff:
        return QStringLiteral("tiff");
    case OutputFormat::heic:
        return QStringLiteral("heic");
    }
    return {};
}

bool canEncodeHeic()
{
    return HeifWriter::hasEncoder();
}

// Decoded and declared proportions of a whole picture differ by rounding at
// most (DCT-scaled decoding rounds each side up).
constexpr double kCutOffAspectTolerance = 0.02;

// Order matters: sizes come from the header before any decode. After decoding, a non-square target
// is transposed when the decoded, non-square picture lies the other way, so a 3000x4000 target for
// a 4000x3000 decode becomes 4000x3000. When sameAspect then rejects the proportions within 0.02,
// the target shrinks to the decoded picture's shape inside it.
Result encode(const Request &request)
{
    if (const std::optional<QString> refused = RegularFile::refusal(request.sourcePath))
        return FileImageEncoderError{1, *refused};
    const std::optional<ImageProperties> properties = ImageLoader::readProperties(request.sourcePath);
    if (!properties || properties->pixelSize.isEmpty())
        return FileImageEncoderError::loadFailed();
    QSize upright = properties->pixelSize;
    // Axes swap for quarter-turn orientations except with the HEIF decoder: a 4000x3000 JPEG with
    // such an orientation is upright 3000x4000.
    if (ImageLoader::decoderFor(request.sourcePath) != ImageLoader::Decoder::heif &&
        ImageOrientation::swapsAxes(properties->orientation))
        upright.transpose();
    // Without a targetSize callback the picture keeps its full upright size; an empty result stops
    // with contextFailed.
    QSize target = request.targetSize ? request.targetSize(upright) : upright;
    if (target.isEmpty())
        return FileImageEncoderError::contextFailed();

    // Decode no larger than needed: JPEG straight from a smaller DCT scale,
    // RAW from its preview when that is big enough.
    const int bound = target == upright ? 0 : std::max(target.width(), target.height());
    // Bound 0 asks for a full decode; otherwise it is the longer target side, so a 1600x1200
    // target decodes with bound 1600.
    QImage image = ImageLoader::loadImage(request.sourcePath, bound);
    if (image.isNull())
        return FileImageEncoderError::loadFailed();
    // The stored size may not tell the decoder's orientation (some RAW
    // containers); the decoded picture is the truth.
    if (target.width() != target.height() && (image.width() > image.height()) != (target.width() > target.height()) &&
        image.width() != image.height())
        target.transpose();
    // A file cut short decodes to the part its data holds: keep its
    // proportions rather than stretch it to the whole picture's.
    if (!ImageOrientation::sameAspect(image.size(), target, kCutOffAspectTolerance))
        target = image.size().scaled(target, Qt::KeepAspectRatio);
    image = normalized(image);
    // Scaling ignores aspect because the target already has the decoded picture's proportions; a
    // matching size skips the scaler entirely.
    if (image.size() != target) {
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (image.isNull())
            return FileImageEncoderError::resizeFailed();
    }

    // Maps the 0 to 1 quality to Qt's 0 to 100: 0.85 gives 85 and 1.2 clamps to 100. HEIC gets the
    // unscaled request.quality instead.
    const int quality = std::clamp(int(std::lround(request.quality * 100)), 0, 100);
    // Read once; when absent the output simply carries no metadata.
    const std::optional<MetadataTransfer::Source> metadata = MetadataTransfer::Source::read(request.sourcePath);
    if (request.format == OutputFormat::heic) {
        const MetadataTransfer::Blocks blocks =
            metadata ? metadata->blocksFor(image.size()) : MetadataTransfer::Blocks{};
        auto encoded = HeifWriter::encode(image, request.quality, blocks);
        if (const auto *error = std::get_if<FileImageEncoderError>(&encoded))
            return *error;
        return Encoded{std::get<QByteArray>(encoded), image.size()};
    }

    std::optional<QByteArray> bytes;
    switch (request.format) {
    case OutputFormat::jpeg:
        // JPEG gets an RGB32 copy, dropping any alpha; PNG and TIFF keep it.
        bytes = writeWithQt(image.convertToFormat(QImage::Format_RGB32), "jpeg", quality);
        break;
    case OutputFormat::png:
        bytes = writeWithQt(image, "png", -1);
        break;
    case OutputFormat::tiff:
        bytes = writeWithQt(image, "tiff", -1);
        break;
    // Already handled above; listed so the switch covers every format.
    case OutputFormat::heic:
        break;
    }
    if (!bytes)
        return FileImageEncoderError::encodeFailed();
    // The metadata receives the final pixel size along with the encoded bytes.
    if (metadata)
        bytes = metadata->embedInto(*bytes, image.size());
    return Encoded{*bytes, image.size()};
}

// Returns an error text, or nullopt on success. nameTaken becomes true only when the move fails
// with EEXIST, letting the caller try another name.
std::optional<QString> writeNewFile(const QByteArray &bytes, const QString &destination, bool *nameTaken)
{
    if (nameTaken)
        *nameTaken = false;
    const QFileInfo info(destination);
    const QString temporary = info.absolutePath() + u'/' + QLatin1String(FileTransfer::temporaryPrefix) +
                              makeUuid().toString(QUuid::WithoutBraces);
    QFile file(temporary);
    // NewOnly refuses an existing file, so a uniquely named temporary never overwrites anything.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file.errorString();
    // A short write or failed flush removes the temporary so no partial file is left behind.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.close();
        QFile::remove(temporary);
        return error;
    }
    file.close();
    // The temporary is removed on a failed move too, whatever the error.
    if (const FileTransfer::Status failure = FileTransfer::moveItem(temporary, destination)) {
        QFile::remove(temporary);
        if (failure->errnum == EEXIST && nameTaken)
            *nameTaken = true;
        return qt_error_string(failure->errnum);
    }
    return std::nullopt;
}

} // namespace FileImageEncoder
