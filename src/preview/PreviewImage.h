#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

// A decoded picture ready to paint: the full image and a chain of smaller
// copies, each half the size of the one before, down to about a screen's
// size. They are made off the UI thread when the picture is decoded, so the
// widget never scales a full image while painting: it draws from the smallest
// copy that still has at least one pixel per device pixel, and only the part
// that is visible.
//
// A picture whose full chain would pass kByteBudget (a panorama of a few
// hundred megapixels) is held more tightly, at the same full resolution: an
// opaque one at three bytes a pixel instead of four, and without its
// half-size copy. Between a quarter and a half of the full size the widget
// then averages the visible part of the full picture down itself.
class PreviewImage
{
public:
    // Copies stop halving once the longer side is at most this; a smaller
    // preview than a quarter of a 4K screen is never needed.
    static constexpr int kSmallestLevelSide = 1024;
    // Rows per decoded band: a multiple of every level's scale (up to 2^7), so
    // each band makes whole rows of every copy.
    static constexpr int kDecodeBandRows = 128;
    // The most one picture holds in its usual form. A 100-megapixel photo with
    // its copies (about 510 MiB) stays within; a 16000x16000 one (1,300 MiB)
    // is held tightly (about 810 MiB), so the process stays within 1 GiB.
    static constexpr qint64 kByteBudget = 768ll * 1024 * 1024;

    // One copy as a picture of a given size is held: its size, its format
    // and its scale (the full size shrunk `shift` times by half).
    struct Level
    {
        QSize size;
        QImage::Format format;
        int shift;
    };
    // The copies a picture of `size` is held in, full size first.
    static QList<Level> layoutFor(QSize size, bool hasAlpha, qint64 byteBudget = kByteBudget);
    // The bytes those copies hold.
    static qint64 byteCountFor(QSize size, bool hasAlpha, qint64 byteBudget = kByteBudget);

    // Converts to the format that paints fastest (in place where it can) and
    // builds the smaller copies (using several threads for large pictures).
    // Null for a null image.
    static std::shared_ptr<const PreviewImage> make(QImage image, qint64 byteBudget = kByteBudget);
    // Decodes the file at full size as ImageLoader::loadImage does and builds
    // the copies; a JPEG's or a plain PNG's copies are made while it decodes.
    // Null when the file cannot be decoded.
    static std::shared_ptr<const PreviewImage> load(const QString &path, qint64 byteBudget = kByteBudget);

    // The picture's own size in pixels.
    QSize size() const { return m_full.size(); }
    const QImage &full() const { return m_full; }
    // Full size first, then the smaller copies, largest first.
    const QList<QImage> &levels() const { return m_levels; }
    // How many times by half each of levels() is shrunk.
    const QList<int> &levelShifts() const { return m_shifts; }
    // The copy to draw when one picture pixel covers `devicePixelsPerPixel`
    // device pixels: the smallest with at least one pixel per device pixel.
    const QImage &levelFor(double devicePixelsPerPixel) const;
    // Memory held by all copies.
    qint64 byteCount() const;

    // A copy of half the size in each direction (rounded up), each pixel the
    // average of the two by two it replaces.
    static QImage halve(const QImage &image);
    // The part `source` of `image` shrunk to `target` pixels, each the
    // average of the pixels it covers; for drawing a copy at well under half
    // its size, where a smooth transform alone would skip pixels.
    static QImage shrunkPart(const QImage &image, const QRect &source, const QSize &target);

private:
    // A reader that decodes a file in bands (see JpegBandReader::read).
    using BandReader = QImage (*)(const QString &path, int bandRows,
                                  const std::function<QImage::Format(const QSize &)> &format,
                                  const std::function<void(const QImage &)> &started,
                                  const std::function<void(int first, int last)> &decoded);
    // Null when `readBands` does not take the file.
    static std::shared_ptr<const PreviewImage> loadInBands(const QString &path, qint64 byteBudget,
                                                           BandReader readBands);

    QImage m_full;
    QList<QImage> m_levels;
    QList<int> m_shifts;
};

using PreviewImagePtr = std::shared_ptr<const PreviewImage>;
