#include "preview/PreviewImage.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {
// Below this many pixels a picture is halved on one thread; above it the rows
// are shared out, since a 24-megapixel halving takes tens of milliseconds alone.
constexpr qint64 kParallelPixels = 2'000'000;
constexpr int kRowsPerBand = 64;

// Averages the two-by-two blocks of `source` rows [2*first, 2*last) into rows
// [first, last) of `target`. Both are 32-bit premultiplied or opaque.
void halveRows(const QImage &source, QImage &target, int first, int last)
{
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    const int width = target.width();
    for (int y = first; y < last; ++y) {
        const auto *top = reinterpret_cast<const quint32 *>(source.constScanLine(2 * y));
        const auto *bottom =
            reinterpret_cast<const quint32 *>(source.constScanLine(std::min(2 * y + 1, sourceHeight - 1)));
        auto *out = reinterpret_cast<quint32 *>(target.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int left = 2 * x;
            const int right = std::min(left + 1, sourceWidth - 1);
            const quint32 a = top[left], b = top[right], c = bottom[left], d = bottom[right];
            // Two channels at a time: the red and blue bytes, then alpha and green.
            const quint32 rb =
                ((a & 0x00ff00ff) + (b & 0x00ff00ff) + (c & 0x00ff00ff) + (d & 0x00ff00ff) + 0x00020002) >> 2;
            const quint32 ag = (((a >> 8) & 0x00ff00ff) + ((b >> 8) & 0x00ff00ff) + ((c >> 8) & 0x00ff00ff) +
                                ((d >> 8) & 0x00ff00ff) + 0x00020002) >>
                               2;
            out[x] = (rb & 0x00ff00ff) | ((ag & 0x00ff00ff) << 8);
        }
    }
}
} // namespace

QImage PreviewImage::halve(const QImage &image)
{
    if (image.isNull())
        return {};
    const QSize size((image.width() + 1) / 2, (image.height() + 1) / 2);
    QImage target(size, image.format());
    if (target.isNull())
        return {};
    target.setDevicePixelRatio(image.devicePixelRatio());
    if (qint64(image.width()) * image.height() < kParallelPixels) {
        halveRows(image, target, 0, size.height());
        return target;
    }
    std::vector<int> bands((size.height() + kRowsPerBand - 1) / kRowsPerBand);
    std::iota(bands.begin(), bands.end(), 0);
    QtConcurrent::blockingMap(bands, [&](int band) {
        const int first = band * kRowsPerBand;
        halveRows(image, target, first, std::min(first + kRowsPerBand, size.height()));
    });
    return target;
}

std::shared_ptr<const PreviewImage> PreviewImage::make(QImage image)
{
    if (image.isNull())
        return nullptr;
    // Opaque pictures stay RGB32 (no conversion for a JPEG); anything with
    // transparency becomes premultiplied, which QPainter draws without a pass.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image =
            image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return nullptr;
    auto preview = std::make_shared<PreviewImage>();
    preview->m_full = image;
    preview->m_levels.append(image);
    QImage level = image;
    while (std::max(level.width(), level.height()) > kSmallestLevelSide) {
        level = halve(level);
        if (level.isNull())
            break;
        preview->m_levels.append(level);
    }
    return preview;
}

const QImage &PreviewImage::levelFor(double devicePixelsPerPixel) const
{
    // Level i has 2^-i pixels per picture pixel; take the deepest one that
    // still has at least as many pixels as the screen shows.
    int chosen = 0;
    double levelScale = 1.0;
    for (int i = 1; i < m_levels.size(); ++i) {
        levelScale /= 2.0;
        if (levelScale < devicePixelsPerPixel)
            break;
        chosen = i;
    }
    return m_levels.at(chosen);
}

qint64 PreviewImage::byteCount() const
{
    qint64 bytes = 0;
    for (const QImage &level : m_levels)
        bytes += level.sizeInBytes();
    return bytes;
}
