#include "preview/PreviewImage.h"

#include <QtConcurrent/QtConcurrentMap>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <numeric>
#include <vector>

namespace {
// Below this many pixels a picture is halved on one thread; above it the rows
// are shared out, since a 24-megapixel halving takes tens of milliseconds alone.
constexpr qint64 kParallelPixels = 2'000'000;
constexpr int kRowsPerBand = 64;

// The average of four pixels, two channels at a time: the red and blue
// bytes, then alpha and green, each sum rounded to nearest.
inline quint32 average(quint32 a, quint32 b, quint32 c, quint32 d)
{
    const quint32 rb =
        ((a & 0x00ff00ffu) + (b & 0x00ff00ffu) + (c & 0x00ff00ffu) + (d & 0x00ff00ffu) + 0x00020002u) >> 2;
    const quint32 ag = (((a >> 8) & 0x00ff00ffu) + ((b >> 8) & 0x00ff00ffu) + ((c >> 8) & 0x00ff00ffu) +
                        ((d >> 8) & 0x00ff00ffu) + 0x00020002u) >>
                       2;
    return (rb & 0x00ff00ffu) | ((ag & 0x00ff00ffu) << 8);
}

// Averages the two-by-two blocks of `source` rows [2*first, 2*last) into rows
// [first, last) of `target`. Both are 32-bit premultiplied or opaque. An odd
// last row or column is averaged with itself.
void halveRows(const QImage &source, QImage &target, int first, int last)
{
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    const int width = target.width();
    // Columns whose pair lies wholly inside the source; the loop over them has
    // no bounds test, so the compiler can vectorise it.
    const int pairs = sourceWidth / 2;
    for (int y = first; y < last; ++y) {
        const auto *top = reinterpret_cast<const quint32 *>(source.constScanLine(2 * y));
        const auto *bottom =
            reinterpret_cast<const quint32 *>(source.constScanLine(std::min(2 * y + 1, sourceHeight - 1)));
        auto *out = reinterpret_cast<quint32 *>(target.scanLine(y));
        int x = 0;
#if defined(__SSE2__)
        // Four output pixels at a time: the rows averaged byte by byte, then
        // the even and odd pixels of that. Each rounding step rounds half up,
        // so a result may be one above the exact mean.
        for (; x + 4 <= pairs; x += 4) {
            const auto *t = reinterpret_cast<const __m128i *>(top + 2 * x);
            const auto *b = reinterpret_cast<const __m128i *>(bottom + 2 * x);
            const __m128 low = _mm_castsi128_ps(_mm_avg_epu8(_mm_loadu_si128(t), _mm_loadu_si128(b)));
            const __m128 high = _mm_castsi128_ps(_mm_avg_epu8(_mm_loadu_si128(t + 1), _mm_loadu_si128(b + 1)));
            const __m128i even = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
            const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_avg_epu8(even, odd));
        }
#endif
        for (; x < pairs; ++x)
            out[x] = average(top[2 * x], top[2 * x + 1], bottom[2 * x], bottom[2 * x + 1]);
        if (pairs < width) {
            const int left = sourceWidth - 1;
            out[pairs] = average(top[left], top[left], bottom[left], bottom[left]);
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
