#include "services/ImageEncoder.h"

#include "platform/ImageLoader.h"
#include "platform/RegularFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace ImageEncoder {

namespace {
QThreadPool &encodingPool()
{
    // Decoding is CPU-bound; a few images at a time keep a batch of three
    // requests fed without starving the rest of the application. Three at
    // least, so a batch's three units never wait for each other's decode.
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setObjectName(QStringLiteral("com.quorvela.image-encoder"));
        created->setMaxThreadCount(std::max(kConcurrentEncodings, QThread::idealThreadCount() / 2));
        // The pool itself is never destroyed (a late caller may still reach
        // it), but its threads are joined before static data goes.
        qAddPostRoutine([] { waitForEncodings(); });
        return created;
    }();
    return *pool;
}
} // namespace

QByteArray encodeJpeg(const QString &path, int maxPixelSize, bool *loadFailed)
{
    *loadFailed = false;
    const QImage image = ImageLoader::loadFullPicture(path, std::max(maxPixelSize, 1));
    if (image.isNull()) {
        *loadFailed = true;
        return {};
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    // JPEG has no alpha: flatten onto white rather than onto black.
    QImage opaque = image;
    if (image.hasAlphaChannel()) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < source.height(); ++y) {
            const QRgb *from = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            QRgb *to = reinterpret_cast<QRgb *>(opaque.scanLine(y));
            for (int x = 0; x < source.width(); ++x) {
                const int alpha = qAlpha(from[x]);
                to[x] = qRgb(qRed(from[x]) + 255 - alpha, qGreen(from[x]) + 255 - alpha, qBlue(from[x]) + 255 - alpha);
            }
        }
    }
    if (!writer.write(opaque))
        return {};
    return bytes;
}

QString encodeImage(const QString &path, double maxPixelSize)
{
    if (const std::optional<QString> refused = RegularFile::refusal(path))
        throw ImageEncoderError(ImageEncoderError::Kind::unusableFile, *refused);
    const int bound = std::isfinite(maxPixelSize) ? int(std::clamp(maxPixelSize, 1.0, 1e6)) : kMaxPixelSize;
    bool loadFailed = false;
    const QByteArray jpeg = encodeJpeg(path, bound, &loadFailed);
    if (loadFailed)
        throw ImageEncoderError(ImageEncoderError::Kind::imageLoadError);
    if (jpeg.isEmpty())
        throw ImageEncoderError(ImageEncoderError::Kind::encodingError);
    return QString::fromLatin1(jpeg.toBase64());
}

QFuture<QString> encodeImageAsync(const QString &path, double maxPixelSize)
{
    return runEncoding([path, maxPixelSize] { return encodeImage(path, maxPixelSize); });
}

QFuture<QString> runEncoding(std::function<QString()> encode)
{
    return QtConcurrent::run(&encodingPool(), std::move(encode));
}

int activeEncodings()
{
    return encodingPool().activeThreadCount();
}

void waitForEncodings()
{
    encodingPool().waitForDone();
}

} // namespace ImageEncoder
