#include "platform/ImageLoader.h"
#include "platform/imaging/FileImageEncoder.h"
#include "preview/PreviewImage.h"
#include "services/ImageEncoder.h"
#include "support/DecodingBombs.h"
#include "support/ImageFixtures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtTest>

using namespace DecodingBombs;

// Files whose headers declare far more picture than their data holds, through
// every way the application decodes an image: thumbnails, image facts, the
// preview, the model request encoder and the resize and template encoders.
// None may fill in the missing picture: such a file is refused, or only the
// part its data holds is decoded.
class TestDecodingBombs : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    static FileImageEncoder::Result resize(const QString &file, int side)
    {
        return FileImageEncoder::encode({file, FileImageEncoder::OutputFormat::jpeg, 0.8, [side](const QSize &size) {
                                             return size.scaled(side, side, Qt::KeepAspectRatio);
                                         }});
    }

    // What each entry point decodes of a file, as the size of the picture it
    // hands on (invalid when it refuses the file).
    static QList<std::pair<const char *, QSize>> decodedEverywhere(const QString &file)
    {
        QList<std::pair<const char *, QSize>> sizes;
        auto size = [](const QImage &image) { return image.isNull() ? QSize() : image.size(); };
        sizes.append({"thumbnail", size(ImageLoader::loadThumbnail(file, 200))});
        sizes.append({"image at 800", size(ImageLoader::loadImage(file, 800))});
        sizes.append({"full image", size(ImageLoader::loadImage(file, 0))});
        sizes.append({"full picture at 2048", size(ImageLoader::loadFullPicture(file, 2048))});
        const PreviewImagePtr preview = PreviewImage::load(file);
        sizes.append({"preview", preview ? preview->size() : QSize()});
        bool loadFailed = false;
        const QByteArray request = ImageEncoder::encodeJpeg(file, ImageEncoder::kMaxPixelSize, &loadFailed);
        sizes.append({"model request", loadFailed ? QSize() : QImage::fromData(request, "jpeg").size()});
        const FileImageEncoder::Result resized = resize(file, 1000);
        const auto *encoded = std::get_if<FileImageEncoder::Encoded>(&resized);
        sizes.append({"resize", encoded ? encoded->size : QSize()});
        return sizes;
    }

private Q_SLOTS:
    // A few kilobytes cannot hold the declared picture: every entry point
    // refuses the file from its header and its size, before a decoder
    // allocates the picture or walks through rows that are not there (or,
    // where no least size is known, decodes nothing past the data's end).
    void bombsAreRefusedEverywhere_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("baseline JPEG, 16000 x 16000") << jpegDeclaring(QSize(16000, 16000)) << "jpg";
        QTest::newRow("baseline JPEG, 20000 x 13000") << jpegDeclaring(QSize(20000, 13000)) << "jpg";
        QTest::newRow("progressive JPEG, 16000 x 16000")
            << jpegDeclaring(QSize(16000, 16000), Coding::progressive) << "jpg";
        QTest::newRow("progressive JPEG, 20000 x 13000")
            << jpegDeclaring(QSize(20000, 13000), Coding::progressive) << "jpg";
        // Arithmetic coding has no least size per block to check the file
        // against: its data ends within the first row, and nothing is decoded.
        QTest::newRow("arithmetic JPEG, 16000 x 16000")
            << jpegDeclaring(QSize(16000, 16000), Coding::arithmetic) << "jpg";
        QTest::newRow("TIFF, strips sharing their data")
            << tiffDeclaring(QSize(16000, 16000), TiffStrips::shared) << "tif";
        QTest::newRow("TIFF, strips past the end")
            << tiffDeclaring(QSize(16000, 16000), TiffStrips::missing).left(12000) << "tif";
    }
    void bombsAreRefusedEverywhere()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, suffix);
        QVERIFY(!bytes.isEmpty());
        QVERIFY(bytes.size() < 1024 * 1024);
        const QString file = write(path("bombs/%1.%2").arg(QTest::currentDataTag(), suffix), bytes);
        if (!QByteArray(QTest::currentDataTag()).startsWith("arithmetic"))
            QVERIFY(!ImageLoader::readProperties(file).has_value());
        for (const auto &[entry, size] : decodedEverywhere(file))
            QVERIFY2(!size.isValid(),
                     qPrintable(QStringLiteral("%1 decoded %2 x %3").arg(entry).arg(size.width()).arg(size.height())));
    }

    // A TIFF's strips must lie in the file and could expand to its picture:
    // whole files pass whatever their coding; one cut short is refused.
    void tiffStripsMustHoldThePicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("decoded");
        QByteArray lzw;
        QBuffer buffer(&lzw);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "tiff");
        writer.setCompression(1);
        QVERIFY(writer.write(ImageFixtures::photoLike(600, 400, 5)));
        const QByteArray deflate = tiffDeclaring(QSize(600, 400), TiffStrips::whole);
        QTest::newRow("whole, LZW") << lzw << QSize(600, 400);
        QTest::newRow("whole, deflate") << deflate << QSize(600, 400);
        QTest::newRow("last strip cut short") << deflate.left(deflate.size() - 20) << QSize();
        QTest::newRow("last strips missing") << deflate.left(deflate.size() * 2 / 3) << QSize();
    }
    void tiffStripsMustHoldThePicture()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, decoded);
        const QString file = write(path("tiff/%1.tif").arg(QTest::currentDataTag()), bytes);
        QCOMPARE(ImageLoader::readProperties(file).has_value(), decoded.isValid());
        const QImage image = ImageLoader::loadImage(file, 0);
        QCOMPARE(image.isNull() ? QSize() : image.size(), decoded);
    }

    // A photo whose file was cut short shows the part its data holds: the
    // rows above the cut, never rows the decoder made up below it.
    void truncatedJpegShowsItsTop_data()
    {
        QTest::addColumn<double>("kept");
        QTest::newRow("half") << 0.5;
        QTest::newRow("a fifth") << 0.2;
    }
    void truncatedJpegShowsItsTop()
    {
        QFETCH(double, kept);
        const QSize whole(2400, 1600);
        const QString file = write(path("cut/%1.jpg").arg(QTest::currentDataTag()), truncatedJpeg(whole, kept));
        for (const auto &[entry, size] : decodedEverywhere(file)) {
            QVERIFY2(size.isValid(), entry);
            // The width is the picture's, scaled; the height stops near the cut.
            const double shownRows = double(size.height()) * whole.width() / size.width();
            QVERIFY2(shownRows < whole.height() * (kept + 0.15) && shownRows > whole.height() * (kept - 0.15),
                     qPrintable(QStringLiteral("%1: %2 x %3").arg(entry).arg(size.width()).arg(size.height())));
        }
        // The last row shown is the picture's own (its green rises from top to
        // bottom), not a filled-in grey.
        const QImage image = ImageLoader::loadImage(file, 0);
        const QImage source = ImageFixtures::photoLike(whole.width(), whole.height(), 7);
        const int last = image.height() - 1;
        for (int x : {100, 1200, 2300})
            QVERIFY2(ImageFixtures::near(image.pixel(x, last), source.pixel(x, last), 40),
                     qPrintable(QString::number(x)));
    }

    // A cut-off photo decoded at reduced size keeps the same proportions.
    void truncatedJpegThumbnailMatchesItsFullDecode()
    {
        const QString file = write(path("cut/thumbnail.jpg"), truncatedJpeg(QSize(2400, 1600), 0.5));
        const QImage full = ImageLoader::loadImage(file, 0);
        const QImage thumbnail = ImageLoader::loadThumbnail(file, 200);
        QVERIFY(!full.isNull() && !thumbnail.isNull());
        QCOMPARE(thumbnail.width(), 200);
        QVERIFY(qAbs(double(thumbnail.height()) / thumbnail.width() - double(full.height()) / full.width()) < 0.05);
    }

    // Files that are what they say decode as before: their data holds the
    // picture, however little it compresses to.
    void completeFilesStillDecode_data()
    {
        QTest::addColumn<bool>("progressive");
        QTest::newRow("baseline") << false;
        QTest::newRow("progressive") << true;
    }
    void completeFilesStillDecode()
    {
        QFETCH(bool, progressive);
        const QString file = write(path("whole/%1.jpg").arg(QTest::currentDataTag()),
                                   truncatedJpeg(QSize(3000, 2000), 1.0, progressive));
        QCOMPARE(ImageLoader::readProperties(file)->pixelSize, QSize(3000, 2000));
        for (const auto &[entry, size] : decodedEverywhere(file)) {
            QVERIFY2(size.isValid(), entry);
            QVERIFY2(qAbs(double(size.width()) / size.height() - 1.5) < 0.01, entry);
        }
        // A file that lacks only its end-of-image marker holds every row.
        const QByteArray bytes = truncatedJpeg(QSize(3000, 2000), 1.0, progressive);
        const QString unended = write(path("whole/%1-unended.jpg").arg(QTest::currentDataTag()), bytes.chopped(2));
        for (const auto &[entry, size] : decodedEverywhere(unended)) {
            QVERIFY2(size.isValid(), entry);
            QVERIFY2(qAbs(double(size.width()) / size.height() - 1.5) < 0.01, entry);
        }
        // A flat grey picture compresses to almost nothing and is still whole.
        const QString flat = path("whole/flat.jpg");
        QImage grey(4000, 4000, QImage::Format_Grayscale8);
        grey.fill(128);
        QVERIFY(ImageFixtures::writeJpeg(flat, grey, 50));
        QCOMPARE(ImageLoader::loadImage(flat, 0).size(), QSize(4000, 4000));
    }
};

QTEST_GUILESS_MAIN(TestDecodingBombs)
#include "tst_decodingbombs.moc"
