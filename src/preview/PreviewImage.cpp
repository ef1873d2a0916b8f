#include "preview/PreviewImage.h"

#include "platform/ImageLoader.h"
#include "platform/RegularFile.h"
#include "platform/imaging/JpegBandReader.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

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

// The pixels of one copy as the halving reads and writes them: taken once
// from the image, so threads sharing the rows of one image never call into
// the image itself.
struct Pixels
{
    uchar *bits = nullptr;
    qsizetype stride = 0;
    int width = 0;
    int height = 0;

    static Pixels of(const QImage &image)
    {
        return {const_cast<uchar *>(image.constBits()), image.bytesPerLine(), image.width(), image.height()};
    }
    const quint32 *row(int y) const { return reinterpret_cast<const quint32 *>(bits + stride * y); }
    quint32 *row(int y) { return reinterpret_cast<quint32 *>(bits + stride * y); }
};

// Averages the two-by-two blocks of `source` rows [2*first, 2*last) into rows
// [first, last) of `target`. Both are 32-bit premultiplied or opaque. An odd
// last row or column is averaged with itself.
void halveRows(const Pixels &source, Pixels target, int first, int last)
{
    const int sourceWidth = source.width;
    const int sourceHeight = source.height;
    const int width = target.width;
    // Columns whose pair lies wholly inside the source; the loop over them has
    // no bounds test, so the compiler can vectorise it.
    const int pairs = sourceWidth / 2;
    for (int y = first; y < last; ++y) {
        const quint32 *top = source.row(2 * y);
        const quint32 *bottom = source.row(std::min(2 * y + 1, sourceHeight - 1));
        quint32 *out = target.row(y);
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
    const Pixels source = Pixels::of(image);
    const Pixels half{target.bits(), target.bytesPerLine(), target.width(), target.height()};
    if (qint64(image.width()) * image.height() < kParallelPixels) {
        halveRows(source, half, 0, size.height());
        return target;
    }
    std::vector<int> bands((size.height() + kRowsPerBand - 1) / kRowsPerBand);
    std::iota(bands.begin(), bands.end(), 0);
    QtConcurrent::blockingMap(bands, [&](int band) {
        const int first = band * kRowsPerBand;
        halveRows(source, half, first, std::min(first + kRowsPerBand, size.height()));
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

std::shared_ptr<const PreviewImage> PreviewImage::load(const QString &path)
{
    // The band reader opens the file itself: refuse what ImageLoader refuses.
    if (!RegularFile::isOpenable(path))
        return nullptr;
    if (ImageLoader::decoderFor(path) != ImageLoader::Decoder::raster)
        return make(ImageLoader::loadImage(path, 0));
    // A JPEG is decoded a band of rows at a time; while the decoder goes on,
    // other threads halve each finished band into all the smaller copies at
    // once (a band's rows make whole rows of every copy), so the copies are
    // ready almost as soon as the last row is decoded.
    QList<QImage> levels;
    std::vector<Pixels> pixels;
    std::vector<QFuture<void>> bands;
    const auto started = [&](const QImage &full) {
        levels.append(full);
        pixels.push_back(Pixels::of(full));
        QSize size = full.size();
        while (std::max(size.width(), size.height()) > kSmallestLevelSide) {
            size = QSize((size.width() + 1) / 2, (size.height() + 1) / 2);
            QImage level(size, QImage::Format_RGB32);
            if (level.isNull())
                break;
            pixels.push_back({level.bits(), level.bytesPerLine(), level.width(), level.height()});
            levels.append(level);
        }
    };
    const auto decoded = [&](int first, int last) {
        bands.push_back(QtConcurrent::run([&pixels, first, last] {
            for (size_t level = 1; level < pixels.size(); ++level) {
                const int scale = 1 << level;
                const int to = std::min((last + scale - 1) / scale, pixels[level].height);
                halveRows(pixels[level - 1], pixels[level], first / scale, to);
            }
        }));
    };
    const QImage full = JpegBandReader::read(path, kDecodeBandRows, started, decoded);
    for (QFuture<void> &band : bands)
        band.waitForFinished();
    if (full.isNull())
        return make(ImageLoader::loadImage(path, 0));
    auto preview = std::make_shared<PreviewImage>();
    preview->m_full = full;
    preview->m_levels = levels;
    if (full.height() < levels.first().height()) {
        // The file's data ended early: each copy keeps the rows made wholly
        // from decoded rows, and copies with none are dropped.
        preview->m_levels = {full};
        for (qsizetype level = 1; level < levels.size(); ++level) {
            const int rows = full.height() >> level;
            if (rows == 0)
                break;
            preview->m_levels.append(levels[level].copy(0, 0, levels[level].width(), rows));
        }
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
