#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <memory>

// A decoded picture ready to paint: the full image and a chain of smaller
// copies, each half the size of the one before, down to about a screen's
// size. They are made off the UI thread when the picture is decoded, so the
// widget never scales a full image while painting: it draws from the smallest
// copy that still has at least one pixel per device pixel, and only the part
// that is visible.
class PreviewImage
{
public:
    // Copies stop halving once the longer side is at most this; a smaller
    // preview than a quarter of a 4K screen is never needed.
    static constexpr int kSmallestLevelSide = 1024;
    // Rows per decoded band: a multiple of every level's scale (up to 2^7), so
    // each band makes whole rows of every copy.
    static constexpr int kDecodeBandRows = 128;

    // Converts to the format that paints fastest and builds the smaller
    // copies (using several threads for large pictures). Null for a null image.
    static std::shared_ptr<const PreviewImage> make(QImage image);
    // Decodes the file at full size as ImageLoader::loadImage does and builds
    // the copies; a JPEG's copies are made while it decodes. Null when the
    // file cannot be decoded.
    static std::shared_ptr<const PreviewImage> load(const QString &path);

    // The picture's own size in pixels.
    QSize size() const { return m_full.size(); }
    const QImage &full() const { return m_full; }
    // Full size first, then each half.
    const QList<QImage> &levels() const { return m_levels; }
    // The copy to draw when one picture pixel covers `devicePixelsPerPixel`
    // device pixels: the smallest with at least one pixel per device pixel.
    const QImage &levelFor(double devicePixelsPerPixel) const;
    // Memory held by all copies.
    qint64 byteCount() const;

    // A copy of half the size in each direction (rounded up), each pixel the
    // average of the two by two it replaces.
    static QImage halve(const QImage &image);

private:
    QImage m_full;
    QList<QImage> m_levels;
};

using PreviewImagePtr = std::shared_ptr<const PreviewImage>;
