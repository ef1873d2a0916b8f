#include "preview/PreviewImage.h"

#include "platform/ImageLoader.h"
#include "platform/RegularFile.h"
#include "platform/imaging/JpegBandReader.h"
#include "platform/imaging/PngBandReader.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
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
// One channel of a pixel as the four-by-four averaging reads it: opaque
// 24-bit pixels are red, green and blue bytes; 32-bit ones are native words.
struct Channels
{
    quint32 red = 0, green = 0, blue = 0, alpha = 0;

    void add(const uchar *pixel, int bytesPerPixel)
    {
        if (bytesPerPixel == 3) {
            red += pixel[0];
            green += pixel[1];
            blue += pixel[2];
            alpha += 0xff;
            return;
        }
        const quint32 value = *reinterpret_cast<const quint32 *>(pixel);
        red += (value >> 16) & 0xff;
        green += (value >> 8) & 0xff;
        blue += value & 0xff;
        alpha += value >> 24;
    }
    // The mean of sixteen, rounded to nearest, as a 32-bit pixel.
    quint32 mean() const
    {
        return (((alpha + 8) >> 4) << 24) | (((red + 8) >> 4) << 16) | (((green + 8) >> 4) << 8) | ((blue + 8) >> 4);
    }
};

// Averages the four-by-four blocks of `source` rows [4*first, 4*last) into
// rows [first, last) of the 32-bit `target`. The source is 32-bit (opaque or
// premultiplied) or 24-bit RGB; rows and columns past its edge repeat the
// last one.
void quarterRows(const Pixels &source, int bytesPerPixel, Pixels target, int first, int last)
{
    for (int y = first; y < last; ++y) {
        const uchar *rows[4];
        for (int i = 0; i < 4; ++i)
            rows[i] = source.bits + source.stride * std::min(4 * y + i, source.height - 1);
        quint32 *out = target.row(y);
        for (int x = 0; x < target.width; ++x) {
            Channels sum;
            for (int i = 0; i < 4; ++i) {
                const qsizetype column = std::min(4 * x + i, source.width - 1) * bytesPerPixel;
                for (const uchar *row : rows)
                    sum.add(row + column, bytesPerPixel);
            }
            out[x] = sum.mean();
        }
    }
}

int bytesPerPixel(QImage::Format format)
{
    return format == QImage::Format_RGB888 ? 3 : 4;
}

qint64 bytesOf(const PreviewImage::Level &level)
{
    // Rows are padded to whole 32-bit words, as QImage lays them out.
    const qint64 rowBytes = (qint64(level.size.width()) * bytesPerPixel(level.format) + 3) / 4 * 4;
    return rowBytes * level.size.height();
}

// Makes the rows [first, last) of `target` from `source`, one or two halvings
// smaller.
void shrinkRows(const Pixels &source, QImage::Format sourceFormat, int steps, const Pixels &target, int first, int last)
{
    if (steps == 1)
        halveRows(source, target, first, last);
    else
        quarterRows(source, bytesPerPixel(sourceFormat), target, first, last);
}

// A copy of `image` one or two halvings smaller, in `format` (32-bit),
// sharing the rows out among threads for large pictures.
QImage shrink(const QImage &image, int steps, QImage::Format format)
{
    const int scale = 1 << steps;
    const QSize size((image.width() + scale - 1) / scale, (image.height() + scale - 1) / scale);
    QImage target(size, format);
    if (target.isNull())
        return {};
    target.setDevicePixelRatio(image.devicePixelRatio());
    const Pixels source = Pixels::of(image);
    const Pixels smaller{target.bits(), target.bytesPerLine(), target.width(), target.height()};
    if (qint64(image.width()) * image.height() < kParallelPixels) {
        shrinkRows(source, image.format(), steps, smaller, 0, size.height());
        return target;
    }
    std::vector<int> bands((size.height() + kRowsPerBand - 1) / kRowsPerBand);
    std::iota(bands.begin(), bands.end(), 0);
    QtConcurrent::blockingMap(bands, [&](int band) {
        const int first = band * kRowsPerBand;
        shrinkRows(source, image.format(), steps, smaller, first, std::min(first + kRowsPerBand, size.height()));
    });
    return target;
}
} // namespace

QList<PreviewImage::Level> PreviewImage::layoutFor(QSize size, bool hasAlpha, qint64 byteBudget)
{
    const QImage::Format format = hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QList<Level> levels{{size, format, 0}};
    qint64 bytes = bytesOf(levels.first());
    while (std::max(size.width(), size.height()) > kSmallestLevelSide) {
        size = QSize((size.width() + 1) / 2, (size.height() + 1) / 2);
        levels.append({size, format, levels.last().shift + 1});
        bytes += bytesOf(levels.last());
    }
    // Held tightly only when there is a quarter-size copy to draw from below
    // half the full size.
    if (bytes <= byteBudget || levels.size() < 3)
        return levels;
    levels.removeAt(1);
    if (!hasAlpha)
        levels.first().format = QImage::Format_RGB888;
    return levels;
}

qint64 PreviewImage::byteCountFor(QSize size, bool hasAlpha, qint64 byteBudget)
{
    qint64 bytes = 0;
    for (const Level &level : layoutFor(size, hasAlpha, byteBudget))
        bytes += bytesOf(level);
    return bytes;
}

QImage PreviewImage::shrunkPart(const QImage &image, const QRect &source, const QSize &target)
{
    QImage part = image.copy(source);
    if (part.format() == QImage::Format_RGB888)
        part.convertTo(QImage::Format_RGB32);
    return part.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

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

std::shared_ptr<const PreviewImage> PreviewImage::make(QImage image, qint64 byteBudget)
{
    if (image.isNull())
        return nullptr;
    // Opaque pictures stay RGB32 (no conversion for a JPEG); anything with
    // transparency becomes premultiplied, which QPainter draws without a pass.
    // A picture held tightly is narrowed in place: a second full-size buffer
    // beside it would cost more than the narrowing saves.
    const QList<Level> layout = layoutFor(image.size(), image.hasAlphaChannel(), byteBudget);
    if (image.format() != layout.first().format)
        image.convertTo(layout.first().format);
    if (image.isNull())
        return nullptr;
    auto preview = std::make_shared<PreviewImage>();
    preview->m_full = image;
    preview->m_levels.append(image);
    preview->m_shifts.append(0);
    for (qsizetype i = 1; i < layout.size(); ++i) {
        const QImage level = shrink(preview->m_levels.last(), layout[i].shift - layout[i - 1].shift, layout[i].format);
        if (level.isNull())
            break;
        preview->m_levels.append(level);
        preview->m_shifts.append(layout[i].shift);
    }
    return preview;
}

std::shared_ptr<const PreviewImage> PreviewImage::loadInBands(const QString &path, qint64 byteBudget,
                                                              BandReader readBands)
{
    // The file is decoded a band of rows at a time; while the decoder goes
    // on, other threads shrink each finished band into all the smaller copies
    // at once (a band's rows make whole rows of every copy), so the copies
    // are ready almost as soon as the last row is decoded.
    QList<Level> layout;
    QList<QImage> levels;
    std::vector<Pixels> pixels;
    std::vector<QFuture<void>> bands;
    const auto format = [&](const QSize &size) {
        layout = layoutFor(size, false, byteBudget);
        return layout.first().format;
    };
    const auto started = [&](const QImage &full) {
        levels.append(full);
        pixels.push_back(Pixels::of(full));
        for (qsizetype i = 1; i < layout.size(); ++i) {
            QImage level(layout[i].size, layout[i].format);
            if (level.isNull()) {
                layout.resize(i);
                break;
            }
            pixels.push_back({level.bits(), level.bytesPerLine(), level.width(), level.height()});
            levels.append(level);
        }
    };
    const auto decoded = [&](int first, int last) {
        bands.push_back(QtConcurrent::run([&pixels, &layout, first, last] {
            for (size_t i = 1; i < pixels.size(); ++i) {
                const int shift = layout[i].shift;
                const int to = std::min((last + (1 << shift) - 1) >> shift, pixels[i].height);
                shrinkRows(pixels[i - 1], layout[i - 1].format, shift - layout[i - 1].shift, pixels[i], first >> shift,
                           to);
            }
        }));
    };
    const QImage full = readBands(path, kDecodeBandRows, format, started, decoded);
    for (QFuture<void> &band : bands)
        band.waitForFinished();
    if (full.isNull())
        return nullptr;
    auto preview = std::make_shared<PreviewImage>();
    preview->m_full = full;
    for (qsizetype i = 0; i < levels.size(); ++i) {
        preview->m_levels.append(levels[i]);
        preview->m_shifts.append(layout[i].shift);
    }
    if (full.height() < levels.first().height()) {
        // The file's data ended early: each copy keeps the rows made wholly
        // from decoded rows, and copies with none are dropped.
        preview->m_levels = {full};
        preview->m_shifts = {0};
        for (qsizetype i = 1; i < levels.size(); ++i) {
            const int rows = full.height() >> layout[i].shift;
            if (rows == 0)
                break;
            preview->m_levels.append(levels[i].copy(0, 0, levels[i].width(), rows));
            preview->m_shifts.append(layout[i].shift);
        }
    }
    return preview;
}

std::shared_ptr<const PreviewImage> PreviewImage::load(const QString &path, qint64 byteBudget)
{
    // The band readers open the file themselves: refuse what ImageLoader refuses.
    if (!RegularFile::isOpenable(path))
        return nullptr;
    if (ImageLoader::decoderFor(path) != ImageLoader::Decoder::raster)
        return make(ImageLoader::loadImage(path, 0), byteBudget);
    // JPEG and PNG are read in bands; each reader leaves what it does not take.
    for (const BandReader reader : {&JpegBandReader::read, &PngBandReader::read})
        if (PreviewImagePtr preview = loadInBands(path, byteBudget, reader))
            return preview;
    return make(ImageLoader::loadImage(path, 0), byteBudget);
}

const QImage &PreviewImage::levelFor(double devicePixelsPerPixel) const
{
    // A level halved n times has 2^-n pixels per picture pixel; take the
    // deepest one that still has at least as many pixels as the screen shows.
    int chosen = 0;
    for (int i = 1; i < m_levels.size(); ++i) {
        if (std::ldexp(1.0, -m_shifts.at(i)) < devicePixelsPerPixel)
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
