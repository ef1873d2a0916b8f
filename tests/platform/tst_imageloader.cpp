#include "platform/ImageLoader.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QtTest>

using namespace ImageFixtures;

// The image layer against real files of every supported kind, made here.
class TestImageLoader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Which colour the top and the bottom of an upright picture show.
    static void checkTopBottom(const QImage &image, const QColor &top, const QColor &bottom)
    {
        const QRgb topPixel = image.pixel(image.width() / 2, image.height() / 8);
        const QRgb bottomPixel = image.pixel(image.width() / 2, image.height() * 7 / 8);
        QVERIFY2(near(topPixel, top), qPrintable(QColor(topPixel).name()));
        QVERIFY2(near(bottomPixel, bottom), qPrintable(QColor(bottomPixel).name()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(makeJpeg(path("plain.jpg"), 600, 400));
        QVERIFY(makeJpeg(path("thumb.jpg"), 600, 400, true));
        // Orientation 6: stored landscape, shown portrait; the stored top edge
        // becomes the right edge.
        QVERIFY(makeJpeg(path("rotated.jpg"), 600, 400));
        QVERIFY(setOrientation(path("rotated.jpg"), 6));
        QVERIFY(makeJpeg(path("rotated-thumb.jpg"), 600, 400, true));
        QVERIFY(setOrientation(path("rotated-thumb.jpg"), 6));
        // A letterboxed thumbnail (4:3 for a 3:2 picture) is not the picture.
        QVERIFY(makeJpeg(path("letterbox.jpg"), 600, 400));
        QVERIFY(embedExifThumbnail(path("letterbox.jpg"), twoTone(160, 120, thumbnailTop, thumbnailBottom)));
        QVERIFY(makePng(path("image.png"), 300, 200));
        QVERIFY(makeTiff(path("image.tif"), 300, 200));
        QVERIFY(makeDng(path("raw.dng"), 256, 192));
        QVERIFY(makeDng(path("raw-nopreview.dng"), 256, 192, DngPreview::none));
        QVERIFY(makeDng(path("raw-broken.dng"), 256, 192, DngPreview::broken));
        QVERIFY(makeDng(path("rotated.dng"), 256, 192));
        QVERIFY(setOrientation(path("rotated.dng"), 6));
        if (canMakeHeic()) {
            QVERIFY(makeHeic(path("image.heic"), 640, 480));
            QVERIFY(makeHeic(path("thumb.heic"), 640, 480, true, 240));
        }
    }

    void thumbnailsAreBoundedAndUpright_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("top");
        QTest::addColumn<QColor>("bottom");
        const QColor red = Qt::red, blue = Qt::blue;
        QTest::newRow("jpeg") << "plain.jpg" << QSize(200, 133) << red << blue;
        QTest::newRow("jpeg, EXIF thumbnail used") << "thumb.jpg" << QSize(160, 106) << thumbnailTop << thumbnailBottom;
        QTest::newRow("letterboxed thumbnail skipped") << "letterbox.jpg" << QSize(200, 133) << red << blue;
        QTest::newRow("png") << "image.png" << QSize(200, 133) << red << blue;
        QTest::newRow("tiff") << "image.tif" << QSize(200, 133) << red << blue;
        QTest::newRow("dng preview") << "raw.dng" << QSize(200, 150) << red << blue;
        // Without a preview, the 160x120 IFD0 thumbnail is large enough.
        QTest::newRow("dng thumbnail") << "raw-nopreview.dng" << QSize(160, 120) << QColor(Qt::green)
                                       << QColor(Qt::green);
        QTest::newRow("heic") << "image.heic" << QSize(200, 150) << red << blue;
        QTest::newRow("heic thumbnail item") << "thumb.heic" << QSize(200, 150) << red << blue;
    }

    void thumbnailsAreBoundedAndUpright()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QColor, top);
        QFETCH(QColor, bottom);
        if (name.endsWith(".heic") && !canMakeHeic())
            QSKIP("no HEVC encoder");
        const QImage image = ImageLoader::loadThumbnail(path(name), 200);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), size);
        checkTopBottom(image, top, bottom);
    }

    // Stored top becomes the right edge: the left half shows the bottom colour.
    void orientationIsApplied_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("right");
        QTest::newRow("decoded picture") << "rotated.jpg" << QColor(Qt::blue) << QColor(Qt::red);
        QTest::newRow("embedded thumbnail") << "rotated-thumb.jpg" << thumbnailBottom << thumbnailTop;
        QTest::newRow("raw preview") << "rotated.dng" << QColor(Qt::blue) << QColor(Qt::red);
    }

    void orientationIsApplied()
    {
        QFETCH(QString, name);
        QFETCH(QColor, left);
        QFETCH(QColor, right);
        const QImage image = ImageLoader::loadThumbnail(path(name), 200);
        QVERIFY(!image.isNull());
        QVERIFY(image.height() > image.width());
        QVERIFY(image.height() <= 200);
        QVERIFY(near(image.pixel(image.width() / 8, image.height() / 2), left));
        QVERIFY(near(image.pixel(image.width() * 7 / 8, image.height() / 2), right));
    }

    // The broken JPEG preview is the largest, so it is tried first and fails.
    void rawWithBrokenPreviewIsDeveloped()
    {
        const QImage image = ImageLoader::loadThumbnail(path("raw-broken.dng"), 200);
        QVERIFY(!image.isNull());
        QVERIFY(std::max(image.width(), image.height()) <= 200);
        // Never the green 160x120 IFD0 thumbnail: the developed scene is reddish on top.
        const QRgb top = image.pixel(image.width() / 2, image.height() / 8);
        const QRgb bottom = image.pixel(image.width() / 2, image.height() * 7 / 8);
        QVERIFY2(qRed(top) > qBlue(top) && qBlue(bottom) > qRed(bottom),
                 qPrintable(QColor(top).name() + " " + QColor(bottom).name()));
    }

    void fullImages()
    {
        QCOMPARE(ImageLoader::loadImage(path("plain.jpg")).size(), QSize(600, 400));
        QCOMPARE(ImageLoader::loadImage(path("rotated.jpg")).size(), QSize(400, 600));
        QCOMPARE(ImageLoader::loadImage(path("plain.jpg"), 300).size(), QSize(300, 200));
        // A full-size request on a RAW file whose preview is small develops the raw data.
        QCOMPARE(ImageLoader::loadImage(path("raw.dng"), 640).size(), QSize(640, 480));
        QVERIFY(!ImageLoader::loadImage(path("raw.dng")).isNull());
        if (canMakeHeic())
            QCOMPARE(ImageLoader::loadImage(path("image.heic")).size(), QSize(640, 480));
    }

    void propertiesOfEachFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("jpeg") << "plain.jpg" << QSize(600, 400);
        QTest::newRow("jpeg, rotated (stored size)") << "rotated.jpg" << QSize(600, 400);
        QTest::newRow("png") << "image.png" << QSize(300, 200);
        QTest::newRow("tiff") << "image.tif" << QSize(300, 200);
        QTest::newRow("dng") << "raw.dng" << QSize(256, 192);
        QTest::newRow("heic") << "image.heic" << QSize(640, 480);
    }

    void propertiesOfEachFormat()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        if (name.endsWith(".heic") && !canMakeHeic())
            QSKIP("no HEVC encoder");
        const std::optional<ImageProperties> properties = ImageLoader::readProperties(path(name));
        QVERIFY(properties);
        QCOMPARE(properties->pixelSize, size);
    }

    void badInputGivesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QByteArray jpeg = TestFiles::readAll(path("plain.jpg"));
        QTest::newRow("zero bytes") << "empty.jpg" << QByteArray();
        QTest::newRow("text named .jpg") << "text.jpg" << QByteArray("hello, this is not a picture\n");
        QTest::newRow("corrupt heic") << "corrupt.heic"
                                      << QByteArray("\0\0\0\x18"
                                                    "ftypheic\0\0\0\0mif1heic",
                                                    24) +
                                             QByteArray(100, 'x');
        QTest::newRow("text named .dng") << "text.dng" << QByteArray("not a raw file");
        QTest::newRow("jpeg header only") << "header.jpg" << jpeg.left(20);
    }

    void badInputGivesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString file = TestFiles::createFile(path("bad/" + name), bytes);
        QVERIFY(ImageLoader::loadThumbnail(file, 200).isNull());
        QVERIFY(ImageLoader::loadImage(file).isNull());
        QVERIFY(!ImageLoader::readProperties(file));
    }

    void missingFileAndZeroSize()
    {
        QVERIFY(ImageLoader::loadThumbnail(path("missing.jpg"), 200).isNull());
        QVERIFY(!ImageLoader::readProperties(path("missing.jpg")));
        QVERIFY(ImageLoader::loadThumbnail(path("plain.jpg"), 0).isNull());
    }

    // A truncated JPEG must not crash; whatever part of it decodes is fine.
    void truncatedJpegDoesNotCrash()
    {
        const QByteArray jpeg = TestFiles::readAll(path("plain.jpg"));
        const QString file = TestFiles::createFile(path("bad/truncated.jpg"), jpeg.left(jpeg.size() / 2));
        const QImage image = ImageLoader::loadThumbnail(file, 200);
        QVERIFY(image.isNull() || std::max(image.width(), image.height()) <= 200);
    }

    // 108 megapixels: above Qt's default allocation limit.
    void hugeJpeg()
    {
        const QString file = path("huge.jpg");
        QImage big(12000, 9000, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        QVERIFY(writeJpeg(file, big, 50));
        big = QImage();
        const QImage thumb = ImageLoader::loadThumbnail(file, 200);
        QCOMPARE(thumb.size(), QSize(200, 150));
        QCOMPARE(ImageLoader::readProperties(file)->pixelSize, QSize(12000, 9000));
    }

    void heifByContentWhateverTheName()
    {
        if (!canMakeHeic())
            QSKIP("no HEVC encoder");
        const QString file = path("misnamed.jpg");
        QVERIFY(QFile::copy(path("image.heic"), file));
        QCOMPARE(ImageLoader::decoderFor(file), ImageLoader::Decoder::heif);
        QCOMPARE(ImageLoader::loadThumbnail(file, 200).size(), QSize(200, 150));
    }
};

QTEST_GUILESS_MAIN(TestImageLoader)
#include "tst_imageloader.moc"
