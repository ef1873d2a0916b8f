/*
 * Writes test images to disk: JPEG, PNG and TIFF through Qt, HEIC through libheif, and a DNG
 * through libtiff with a thumbnail, Bayer data and an optional JPEG preview. The pictures come
 * from twoTone or photoLike. EXIF thumbnails and orientation are added afterwards through Exiv2
 * and the exiftool program. near lets tests compare decoded pixels within a tolerance, and every
 * writer reports failure as false.
 */
#include "support/ImageFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void ensureFolder(const QString &path)
{
    // Creates the file's parent folder and any missing ancestors.
    QDir().mkpath(QFileInfo(path).absolutePath());
}

QByteArray jpegBytes(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes in memory, for thumbnails and DNG previews that are embedded in another file rather
    // than saved alone.
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// Sets an array-valued tag whichever way libtiff declares it (with or without
// a leading count argument).
template <typename T> void setArray(TIFF *tiff, uint32_t tag, int count, const T *values)
{
    const TIFFField *field = TIFFFieldWithTag(tiff, tag);
    // When libtiff expects a count for the tag, it is passed before the array; otherwise only the
    // array is passed.
    if (field && TIFFFieldPassCount(field))
        TIFFSetField(tiff, tag, count, values);
    else
        TIFFSetField(tiff, tag, values);
}

} // namespace

namespace ImageFixtures {

QImage twoTone(int width, int height, const QColor &top, const QColor &bottom)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(bottom);
    QPainter painter(&image);
    // The top half gets height / 2 rows: with height 5, rows 0 and 1 are top and rows 2 to 4
    // bottom.
    painter.fillRect(0, 0, width, height / 2, top);
    return image;
}

QImage photoLike(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The same seed always gives the same image, since each pixel only advances a linear
    // congruential state.
    quint32 state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, so the grain runs from -8 to 7.
            const int grain = int(state >> 28) - 8;
            const int r = std::clamp(x * 255 / width + grain, 0, 255);
            const int g = std::clamp(y * 255 / height + grain, 0, 255);
            // Red follows x and green follows y as gradients; blue takes a pattern from x ^ y,
            // running from 64 to 191 before grain.
            const int b = std::clamp(((x ^ y) & 0xff) / 2 + 64 + grain, 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

bool writeJpeg(const QString &path, const QImage &image, int quality)
{
    ensureFolder(path);
    QImageWriter writer(path, "jpeg");
    writer.setQuality(quality);
    return writer.write(image);
}

bool makeJpeg(const QString &path, int width, int height, bool withExifThumbnail)
{
    if (!writeJpeg(path, twoTone(width, height)))
        return false;
    if (!withExifThumbnail)
        return true;
    // The thumbnail keeps the aspect ratio within 160 by 160: a 4000 by 3000 image gets a 160 by
    // 120 thumbnail.
    const QSize thumbSize = QSize(width, height).scaled(160, 160, Qt::KeepAspectRatio);
    // The thumbnail is drawn in thumbnailTop and thumbnailBottom.
    return embedExifThumbnail(path, twoTone(thumbSize.width(), thumbSize.height(), thumbnailTop, thumbnailBottom));
}

bool makePng(const QString &path, int width, int height)
{
    ensureFolder(path);
    return twoTone(width, height).save(path, "png");
}

bool makeTiff(const QString &path, int width, int height)
{
    ensureFolder(path);
    return twoTone(width, height).save(path, "tiff");
}

bool embedExifThumbnail(const QString &path, const QImage &thumbnail)
{
    try {
        // Existing metadata is read first so that writing keeps it alongside the new thumbnail;
        // any Exiv2 exception yields false.
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        Exiv2::ExifData exif = image->exifData();
        const QByteArray bytes = jpegBytes(thumbnail, 85);
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(bytes.constData()),
                                                long(bytes.size()));
        image->setExifData(exif);
        image->writeMetadata();
        return true;
    } catch (...) {
        return false;
    }
}

bool canMakeHeic()
{
    // Lets tests skip HEIC cases when libheif has no HEVC encoder.
    return heif_have_encoder_for_format(heif_compression_HEVC) != 0;
}

bool makeHeic(const QString &path, int width, int height, bool withThumbnail, int thumbnailSide)
{
    ensureFolder(path);
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *image = nullptr;
    // Each step runs only while all the steps before it succeeded; the releases at the end run
    // either way.
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok;
    ok = ok && heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code ==
                   heif_error_Ok;
    ok = ok && heif_image_add_plane(image, heif_channel_interleaved, width, height, 8).code == heif_error_Ok;
    if (ok) {
        const QImage source = twoTone(width, height).convertToFormat(QImage::Format_RGB888);
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        // Rows are copied one by one because the plane's stride and the QImage's scan line may
        // both be wider than width * 3 bytes.
        for (int y = 0; y < height; ++y)
            std::memcpy(plane + qsizetype(y) * stride, source.constScanLine(y), size_t(width) * 3);
        heif_encoder_set_lossy_quality(encoder, 80);
        heif_image_handle *handle = nullptr;
        ok = heif_context_encode_image(context, image, encoder, nullptr, &handle).code == heif_error_Ok;
        if (ok && withThumbnail) {
            heif_image_handle *thumbnail = nullptr;
            // thumbnailSide bounds the thumbnail's longer side; a failed thumbnail leaves ok
            // false, so no file is written.
            ok = heif_context_encode_thumbnail(context, image, handle, encoder, nullptr, thumbnailSide, &thumbnail)
                     .code == heif_error_Ok;
            heif_image_handle_release(thumbnail);
        }
        heif_image_handle_release(handle);
        ok = ok && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    }
    heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

bool makeDng(const QString &path, int width, int height, DngPreview preview, int previewWidth, int previewHeight)
{
    ensureFolder(path);
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    const bool hasPreview = preview != DngPreview::none;

    // IFD0: a small RGB thumbnail and the DNG identification.
    const int thumbWidth = 160, thumbHeight = 120;
    // IFD0 is marked as a reduced image: it holds the 160 by 120 green thumbnail, while the full
    // data goes in a sub-IFD.
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, thumbWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, thumbHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, thumbHeight);
    TIFFSetField(tiff, TIFFTAG_MAKE, "Quorvela");
    TIFFSetField(tiff, TIFFTAG_MODEL, "Test DNG");
    const uint8_t dngVersion[4] = {1, 4, 0, 0};
    const uint8_t dngBackward[4] = {1, 1, 0, 0};
    setArray(tiff, TIFFTAG_DNGVERSION, 4, dngVersion);
    setArray(tiff, TIFFTAG_DNGBACKWARDVERSION, 4, dngBackward);
    TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, "Quorvela Test DNG");
    const float colorMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    setArray(tiff, TIFFTAG_COLORMATRIX1, 9, colorMatrix);
    TIFFSetField(tiff, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
    const float neutral[3] = {1, 1, 1};
    setArray(tiff, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    uint64_t subIfdOffsets[2] = {0, 0};
    // Reserves one sub-IFD slot, or two with a preview; libtiff fills them with the next
    // directories written, in order.
    TIFFSetField(tiff, TIFFTAG_SUBIFD, hasPreview ? 2 : 1, subIfdOffsets);
    const QImage thumb = twoTone(thumbWidth, thumbHeight, Qt::green, Qt::green).convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < thumbHeight; ++y)
        TIFFWriteScanline(tiff, const_cast<uchar *>(thumb.constScanLine(y)), uint32_t(y), 0);
    bool ok = TIFFWriteDirectory(tiff) != 0;

    // SubIFD 1: the Bayer data, RGGB, a two-tone scene (red top, blue bottom).
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, 32803); // colour filter array
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    const uint16_t patternDim[2] = {2, 2};
    setArray(tiff, TIFFTAG_CFAREPEATPATTERNDIM, 2, patternDim);
    // The two-by-two pattern reads R G over G B, which matches the colour index computed below.
    const uint8_t pattern[4] = {0, 1, 1, 2};
    setArray(tiff, TIFFTAG_CFAPATTERN, 4, pattern);
    const uint32_t whiteLevel[1] = {65535};
    setArray(tiff, TIFFTAG_WHITELEVEL, 1, whiteLevel);
    std::vector<uint16_t> row(static_cast<size_t>(width));
    for (int y = 0; ok && y < height; ++y) {
        const bool top = y < height / 2;
        for (int x = 0; x < width; ++x) {
            // Example: y 0 and x 0 give 0, a red site; y 1 and x 1 give 3, a blue site.
            const int colour = (y % 2) * 2 + (x % 2); // 0 R, 1 G, 2 G, 3 B
            const bool red = colour == 0, blue = colour == 3;
            // Red sites are bright in the top half and blue sites in the bottom half; every other
            // site stays at 2000.
            row[size_t(x)] = (top && red) || (!top && blue) ? 60000 : 2000;
        }
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    }
    ok = ok && TIFFWriteDirectory(tiff) != 0;

    // SubIFD 2: the preview, a complete JPEG stream in one strip.
    if (ok && hasPreview) {
        QByteArray bytes = jpegBytes(twoTone(previewWidth, previewHeight), 85);
        if (preview == DngPreview::broken) {
            // The broken preview keeps only the stream's first 40 bytes and is padded with 200
            // filler bytes, so the JPEG stream is cut short.
            bytes.truncate(40);
            bytes.append(QByteArray(200, '\x5a'));
        }
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, previewWidth);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, previewHeight);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        // The strip is written raw as a whole JPEG stream, with no separate tables.
        TIFFSetField(tiff, TIFFTAG_JPEGTABLESMODE, 0);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, previewHeight);
        ok = TIFFWriteRawStrip(tiff, 0, bytes.data(), bytes.size()) >= 0 && TIFFWriteDirectory(tiff) != 0;
    }
    // Runs on every path after a successful open, whatever step failed.
    TIFFClose(tiff);
    return ok;
}

bool runExifTool(const QString &path, const QStringList &arguments)
{
    QProcess process;
    // -overwrite_original keeps exiftool from leaving a backup copy; the file path goes last,
    // after the caller's arguments.
    process.start(QString::fromLatin1(exifToolPath),
                  QStringList{QStringLiteral("-overwrite_original")} + arguments + QStringList{path});
    // A run that fails to start, passes 60 seconds, crashes or exits non-zero gives false.
    if (!process.waitForFinished(60000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool setOrientation(const QString &path, int orientation)
{
    // -n makes exiftool take the number as it is, so 6 is written as the value 6.
    return runExifTool(path, {QStringLiteral("-n"), QStringLiteral("-IFD0:Orientation=%1").arg(orientation)});
}

bool near(QRgb pixel, const QColor &colour, int tolerance)
{
    // Alpha is ignored; with tolerance 10, (250, 5, 0) counts as near pure red.
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

} // namespace ImageFixtures
