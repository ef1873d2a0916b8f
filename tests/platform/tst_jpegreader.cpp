#include "platform/ImageLoader.h"
#include "platform/imaging/JpegReader.h"
#include "support/DecodingBombs.h"
#include "support/ImageFixtures.h"
#include "support/LibjpegEncoder.h"
#include "support/TestFiles.h"

#include <QColorSpace>
#include <QImageReader>
#include <QtTest>

// The image layer's own JPEG decoding against Qt's reader over the same files:
// what a whole file decodes to must not change with the decoder, whatever its
// colour model, profile or resolution.
class TestJpegReader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A CMYK JPEG as Photoshop writes it: an Adobe segment and inverted inks.
    static QByteArray cmykJpeg(int width, int height)
    {
        return LibjpegEncoder::encode({width, height}, {JCS_CMYK, 95}, [=](int y, uchar *row) {
            for (int x = 0; x < width; ++x) {
                uchar *pixel = row + 4 * x;
                pixel[0] = uchar(255 - x * 255 / width); // inverted cyan
                pixel[1] = uchar(255 - y * 255 / height);
                pixel[2] = 200;
                pixel[3] = 230;
            }
        });
    }

    static int largestDifference(const QImage &a, const QImage &b)
    {
        const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
        int largest = 0;
        for (int row = 0; row < x.height(); ++row)
            for (int column = 0; column < x.width(); ++column) {
                const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
                largest = std::max(
                    {largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
            }
        return largest;
    }

private Q_SLOTS:
    void decodesAsQtDoes_data()
    {
        QTest::addColumn<QString>("file");
        QImage colour = ImageFixtures::photoLike(320, 200, 3);
        colour.setColorSpace(QColorSpace::DisplayP3);
        colour.setDotsPerMeterX(11811); // 300 dpi
        colour.setDotsPerMeterY(11811);
        QVERIFY(ImageFixtures::writeJpeg(path("colour.jpg"), colour, 90));
        QVERIFY(ImageFixtures::writeJpeg(
            path("grey.jpg"), ImageFixtures::photoLike(320, 200, 4).convertToFormat(QImage::Format_Grayscale8)));
        TestFiles::createFile(path("cmyk.jpg"), cmykJpeg(320, 200));
        QTest::newRow("colour with a profile") << path("colour.jpg");
        QTest::newRow("grey") << path("grey.jpg");
        QTest::newRow("Adobe CMYK") << path("cmyk.jpg");
    }
    void decodesAsQtDoes()
    {
        QFETCH(QString, file);
        const QImage ours = ImageLoader::loadImage(file, 0);
        const QImage qt = QImageReader(file).read();
        QVERIFY(!qt.isNull());
        QCOMPARE(ours.size(), qt.size());
        QCOMPARE(ours.format(), qt.format());
        QCOMPARE(ours.colorSpace(), qt.colorSpace());
        QCOMPARE(ours.dotsPerMeterX(), qt.dotsPerMeterX());
        QVERIFY(largestDifference(ours, qt) <= 2);

        // At reduced size: straight from the DCT data, the proportions kept.
        const QImage small = ImageLoader::loadImage(file, 80);
        QCOMPARE(small.size(), QSize(80, 50));
        QVERIFY(largestDifference(small, qt.scaled(80, 50, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)) <= 24);
    }

    // A progressive file holds the whole picture after its first pass; cut
    // off in a later pass it shows the whole picture at lower quality, and
    // cut off within the first only the rows that pass reached.
    void truncatedProgressiveJpeg()
    {
        const QSize whole(1200, 800);
        const QString late = DecodingBombs::write(path("cut/late.jpg"), DecodingBombs::truncatedJpeg(whole, 0.6, true));
        QCOMPARE(ImageLoader::loadImage(late, 0).size(), whole);

        QByteArray bytes = DecodingBombs::truncatedJpeg(whole, 1.0, true);
        // The first scan's data runs from its SOS segment to the next marker.
        const qsizetype scan = bytes.indexOf("\xFF\xDA");
        const qsizetype header = scan + 2 + ((uchar(bytes[scan + 2]) << 8) | uchar(bytes[scan + 3]));
        qsizetype next = header;
        while (next + 1 < bytes.size() && !(uchar(bytes[next]) == 0xFF && uchar(bytes[next + 1]) != 0 &&
                                            (uchar(bytes[next + 1]) < 0xD0 || uchar(bytes[next + 1]) > 0xD7)))
            ++next;
        bytes.truncate(header + (next - header) / 2);
        const QString early = DecodingBombs::write(path("cut/early.jpg"), bytes);
        const QImage image = ImageLoader::loadImage(early, 0);
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), whole.width());
        QVERIFY2(image.height() < whole.height() * 3 / 4 && image.height() > whole.height() / 4,
                 qPrintable(QString::number(image.height())));
    }
};

QTEST_GUILESS_MAIN(TestJpegReader)
#include "tst_jpegreader.moc"
