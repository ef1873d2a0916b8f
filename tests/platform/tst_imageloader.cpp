/*
 * Exercises ImageLoader, DeclaredSize and ExifReader against JPEG, PNG, TIFF, DNG and HEIC files
 * that initTestCase builds once in one temporary folder, so every slot reads the same fixtures.
 * Thumbnail tests check the bound on the longer side, the applied EXIF orientation and which
 * embedded preview or thumbnail is chosen. Full loads and property reads are checked for pixel
 * size. Broken, truncated, oversized or structurally implausible inputs must give a null image or
 * no properties rather than a crash, and DeclaredSize must refuse the implausible ones from their
 * headers alone while passing the genuine fixtures. HEIC rows are skipped where no HEVC encoder is
 * available.
 */
#include "platform/ImageLoader.h"
#include "platform/imaging/DeclaredSize.h"
#include "platform/imaging/ExifReader.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QtTest>

using namespace ImageFixtures;

// The image layer against real files of every supported kind, made here.
class TestImageLoader : public QObject
{
    Q_OBJECT

private:
    // Holds every fixture from initTestCase, plus the bad/ and declared/ files that later slots
    // write, for the whole run.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Which colour the top and the bottom of an upright picture show.
    static void checkTopBottom(const QImage &image, const QColor &top, const QColor &bottom)
    {
        // The samples at 1/8 and 7/8 of the height lie on the centre column, well away from the
        // middle where the two colours meet.
        const QRgb topPixel = image.pixel(image.width() / 2, image.height() / 8);
        const QRgb bottomPixel = image.pixel(image.width() / 2, image.height() * 7 / 8);
        QVERIFY2(near(topPixel, top), qPrintable(QColor(topPixel).name()));
        QVERIFY2(near(bottomPixel, bottom), qPrintable(QColor(bottomPixel).name()));
    }

    // A little-endian grey TIFF with `strips` strips (offsets and byte counts
    // as LONG tables after the directory); without `writeTables` the file
    // ends right after the directory, so the tables point past its end.
    static bool writeStripTiff(const QString &file, quint32 width, quint32 height, quint32 strips, bool writeTables)
    {
        QByteArray bytes;
        // Little-endian, low byte first, to match the "II" byte order written below.
        auto u16 = [&](quint32 v) { bytes.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
        auto u32 = [&](quint32 v) { u16(v & 0xFFFF), u16(v >> 16); };
        const quint32 entries = 8;
        // 8-byte header, 2-byte entry count, 8 entries of 12 bytes and a 4-byte next-directory
        // offset: 8 + 2 + 96 + 4 = 110, where the offset table begins.
        const quint32 offsetsAt = 8 + 2 + entries * 12 + 4;
        // For 48 strips the counts start at 110 + 192 = 302 and the strip data at 302 + 192 = 494.
        const quint32 countsAt = offsetsAt + 4 * strips;
        const quint32 dataAt = countsAt + 4 * strips;
        // Rounds up: 48 rows in 48 strips gives 1 row per strip, and 16 rows in 4000 strips also
        // gives 1.
        const quint32 rowsPerStrip = (height + strips - 1) / strips;
        // One byte per pixel at 8-bit grey, so a strip holds rows times width bytes.
        const quint32 stripBytes = rowsPerStrip * width;
        bytes.append("II");
        u16(42);
        u32(8);
        u16(entries);
        auto entry = [&](quint32 tag, quint32 type, quint32 count, quint32 value) {
            u16(tag), u16(type), u32(count);
            // Per TIFF, a single SHORT fills the 4-byte value field and is padded with zero; every
            // other value here is written as one LONG.
            if (type == 3 && count == 1)
                u16(value), u16(0);
            else
                u32(value);
        };
        // ImageWidth, ImageLength, BitsPerSample 8, Compression 1 (none) and
        // PhotometricInterpretation 1 (BlackIsZero), each as one value.
        entry(256, 4, 1, width);
        entry(257, 4, 1, height);
        entry(258, 3, 1, 8);
        entry(259, 3, 1, 1);
        entry(262, 3, 1, 1);
        // StripOffsets: a single strip's offset fits in the entry itself, while several strips
        // point to the table at offsetsAt; StripByteCounts below follows the same rule.
        entry(273, 4, strips, strips == 1 ? dataAt : offsetsAt);
        entry(278, 4, 1, rowsPerStrip);
        entry(279, 4, strips, strips == 1 ? stripBytes : countsAt);
        // A next-directory offset of 0 ends the chain after this one directory.
        u32(0);
        if (writeTables) {
            for (quint32 i = 0; i < strips; ++i)
                u32(dataAt + i * stripBytes);
            for (quint32 i = 0; i < strips; ++i)
                u32(stripBytes);
            // Every strip is filled with 0x80, a mid grey.
            bytes.append(QByteArray(qsizetype(stripBytes) * strips, char(0x80)));
        }
        // An empty path from createFile is taken as a failed write.
        return !TestFiles::createFile(file, bytes).isEmpty();
    }

private Q_SLOTS:
    // Builds every fixture once; the HEIC files exist only when canMakeHeic() is true, and the
    // slots that need them skip otherwise.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(makeJpeg(path("plain.jpg"), 600, 400));
        // The true argument gives thumb.jpg the embedded thumbnail that the thumbnail row expects
        // to be used.
        QVERIFY(makeJpeg(path("thumb.jpg"), 600, 400, true));
        // Orientation 6: stored landscape, shown portrait; the stored top edge
        // becomes the right edge.
        QVERIFY(makeJpeg(path("rotated.jpg"), 600, 400));
        QVERIFY(setOrientation(path("rotated.jpg"), 6));
        QVERIFY(makeJpeg(path("rotated-thumb.jpg"), 600, 400, true));
        QVERIFY(setOrientation(path("rotated-thumb.jpg"), 6));
        // A letterboxed thumbnail (4:3 for a 3:2 picture) is not the picture.
        QVERIFY(makeJpeg(path("letterbox.jpg"), 600, 400));
        // The 160x120 thumbnail is 4:3 while the picture is 3:2, so the loader must ignore it and
        // decode the picture itself.
        QVERIFY(embedExifThumbnail(path("letterbox.jpg"), twoTone(160, 120, thumbnailTop, thumbnailBottom)));
        QVERIFY(makePng(path("image.png"), 300, 200));
        QVERIFY(makeTiff(path("image.tif"), 300, 200));
        QVERIFY(makeDng(path("raw.dng"), 256, 192));
        // DngPreview::none leaves only the green 160x120 IFD0 thumbnail, and DngPreview::broken
        // gives a preview that fails to decode.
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
        // 600x400 bounded to 200 on the longer side: 400 * 200 / 600 = 133.3, truncated to 133.
        QTest::newRow("jpeg") << "plain.jpg" << QSize(200, 133) << red << blue;
        // The embedded thumbnail comes back at 160x106 and is not scaled up to the 200 asked for.
        QTest::newRow("jpeg, EXIF thumbnail used") << "thumb.jpg" << QSize(160, 106) << thumbnailTop << thumbnailBottom;
        QTest::newRow("letterboxed thumbnail skipped") << "letterbox.jpg" << QSize(200, 133) << red << blue;
        QTest::newRow("png") << "image.png" << QSize(200, 133) << red << blue;
        QTest::newRow("tiff") << "image.tif" << QSize(200, 133) << red << blue;
        // The 256x192 DNG gives 200x150, keeping 4:3.
        QTest::newRow("dng preview") << "raw.dng" << QSize(200, 150) << red << blue;
        // Without a preview, the 160x120 IFD0 thumbnail is large enough.
        QTest::newRow("dng thumbnail") << "raw-nopreview.dng" << QSize(160, 120) << QColor(Qt::green)
                                       << QColor(Qt::green);
        // 640x480 bounded to 200 gives 200x150, whether decoded from the picture or from the
        // thumbnail item.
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
        // The second argument bounds the longer side of the result.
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
        // Orientation 6 turns the 600x400 landscape into a portrait, so height must exceed width
        // while staying within the bound.
        QVERIFY(image.height() > image.width());
        QVERIFY(image.height() <= 200);
        // The samples at 1/8 and 7/8 of the width lie on the centre row, one in each half.
        QVERIFY(near(image.pixel(image.width() / 8, image.height() / 2), left));
        QVERIFY(near(image.pixel(image.width() * 7 / 8, image.height() / 2), right));
    }

    // The broken JPEG preview is the largest, so it is tried first and fails.
    void rawWithBrokenPreviewIsDeveloped()
    {
        // With the preview failing, the result must come from developing the raw data, not from
        // the IFD0 thumbnail.
        const QImage image = ImageLoader::loadThumbnail(path("raw-broken.dng"), 200);
        QVERIFY(!image.isNull());
        QVERIFY(std::max(image.width(), image.height()) <= 200);
        // Never the green 160x120 IFD0 thumbnail: the developed scene is reddish on top.
        const QRgb top = image.pixel(image.width() / 2, image.height() / 8);
        const QRgb bottom = image.pixel(image.width() / 2, image.height() * 7 / 8);
        // Only which channel dominates is compared, since the developed colours are not expected
        // to be pure red and blue.
        QVERIFY2(qRed(top) > qBlue(top) && qBlue(bottom) > qRed(bottom),
                 qPrintable(QColor(top).name() + " " + QColor(bottom).name()));
    }

    void fullImages()
    {
        // With no bound the full stored size comes back; the rotated file then reads 400x600
        // because orientation is applied.
        QCOMPARE(ImageLoader::loadImage(path("plain.jpg")).size(), QSize(600, 400));
        QCOMPARE(ImageLoader::loadImage(path("rotated.jpg")).size(), QSize(400, 600));
        QCOMPARE(ImageLoader::loadImage(path("plain.jpg"), 300).size(), QSize(300, 200));
        // A full-size request on a RAW file whose preview is small develops the raw data.
        QCOMPARE(ImageLoader::loadImage(path("raw.dng"), 640).size(), QSize(640, 480));
        QVERIFY(!ImageLoader::loadImage(path("raw.dng")).isNull());
        if (canMakeHeic())
            QCOMPARE(ImageLoader::loadImage(path("image.heic")).size(), QSize(640, 480));
    }

    // Properties report the stored size, so the rotated JPEG stays 600x400.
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
        // The first 20 bytes of a valid JPEG: a start marker with no frame or image data after it.
        QTest::newRow("jpeg header only") << "header.jpg" << jpeg.left(20);
    }

    void badInputGivesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        // Written under bad/ so that these names do not clash with the fixtures.
        const QString file = TestFiles::createFile(path("bad/" + name), bytes);
        QVERIFY(ImageLoader::loadThumbnail(file, 200).isNull());
        QVERIFY(ImageLoader::loadImage(file).isNull());
        QVERIFY(!ImageLoader::readProperties(file));
    }

    void missingFileAndZeroSize()
    {
        QVERIFY(ImageLoader::loadThumbnail(path("missing.jpg"), 200).isNull());
        QVERIFY(!ImageLoader::readProperties(path("missing.jpg")));
        // A bound of zero gives a null thumbnail rather than a full-size image.
        QVERIFY(ImageLoader::loadThumbnail(path("plain.jpg"), 0).isNull());
    }

    // A truncated JPEG must not crash; whatever part of it decodes is fine.
    void truncatedJpegDoesNotCrash()
    {
        const QByteArray jpeg = TestFiles::readAll(path("plain.jpg"));
        // Keeps only the first half of the file, so the image data ends partway.
        const QString file = TestFiles::createFile(path("bad/truncated.jpg"), jpeg.left(jpeg.size() / 2));
        const QImage image = ImageLoader::loadThumbnail(file, 200);
        QVERIFY(image.isNull() || std::max(image.width(), image.height()) <= 200);
    }

    // 108 megapixels: above Qt's default allocation limit.
    void hugeJpeg()
    {
        const QString file = path("huge.jpg");
        // 12000 x 9000 at 4 bytes per pixel is 432,000,000 bytes.
        QImage big(12000, 9000, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        QVERIFY(writeJpeg(file, big, 50));
        // Releases that buffer before loading, so the test does not hold two copies.
        big = QImage();
        const QImage thumb = ImageLoader::loadThumbnail(file, 200);
        // 12000x9000 bounded to 200 gives 200x150.
        QCOMPARE(thumb.size(), QSize(200, 150));
        QCOMPARE(ImageLoader::readProperties(file)->pixelSize, QSize(12000, 9000));
    }

    // A small JPEG whose frame header claims another size: only the header
    // is read, and a size no photo within the memory budget can have, or
    // one far beyond what the file's data can hold, is refused before any
    // decoder runs.
    void declaredJpegSizes_data()
    {
        QTest::addColumn<QSize>("declared");
        QTest::addColumn<bool>("accepted");
        // 3.6 gigapixels, beyond any photo within the memory budget.
        QTest::newRow("60000 x 60000") << QSize(60000, 60000) << false;
        QTest::newRow("65535 x 5000") << QSize(65535, 5000) << false;
        // 24 MP claimed from 240,000 pixels of data, a hundredfold gap; the row below claims only
        // twice its data and passes.
        QTest::newRow("24 MP from 600 x 400 of data") << QSize(6000, 4000) << false;
        QTest::newRow("100 MP from 600 x 400 of data") << QSize(10000, 10000) << false;
        QTest::newRow("twice the rows of its data") << QSize(600, 800) << true;
    }
    void declaredJpegSizes()
    {
        QFETCH(QSize, declared);
        QFETCH(bool, accepted);
        QByteArray bytes = TestFiles::readAll(path("plain.jpg"));
        // SOF0, the baseline frame header: 2 bytes of marker, 2 of length and 1 of precision, then
        // height and width as big-endian 16-bit values at offsets 5 to 8.
        const qsizetype frame = bytes.indexOf("\xFF\xC0");
        QVERIFY(frame > 0);
        bytes[frame + 5] = char(declared.height() >> 8);
        bytes[frame + 6] = char(declared.height() & 0xFF);
        bytes[frame + 7] = char(declared.width() >> 8);
        bytes[frame + 8] = char(declared.width() & 0xFF);
        // Each row writes its own file, named after the data tag.
        const QString file = TestFiles::createFile(path("declared/%1.jpg").arg(QTest::currentDataTag()), bytes);
        // read() reports the declared size even where isPlausible() then refuses it.
        QCOMPARE(DeclaredSize::read(file)->pixelSize, declared);
        QCOMPARE(DeclaredSize::isPlausible(file), accepted);
        const std::optional<ImageProperties> properties = ImageLoader::readProperties(file);
        QCOMPARE(properties.has_value(), accepted);
        if (accepted) {
            QCOMPARE(properties->pixelSize, declared);
        } else {
            // A refused file gives nothing from either load path, at any bound.
            QVERIFY(ImageLoader::loadThumbnail(file, 200).isNull());
            QVERIFY(ImageLoader::loadImage(file, 800).isNull());
        }
    }

    // TIFFs that list more strips than they have rows (or more than any
    // photo has), or offset tables beyond the end of the file, are refused
    // before libtiff or exiv2 read their tables entry by entry; so is a
    // declared size past the budget.
    void implausibleTiffStructures_data()
    {
        QTest::addColumn<quint32>("width");
        QTest::addColumn<quint32>("height");
        QTest::addColumn<quint32>("strips");
        QTest::addColumn<bool>("writeTables");
        QTest::addColumn<bool>("accepted");
        // One pixel wide with one-row strips; with no tables written, both offset tables point
        // past the end of the file.
        QTest::newRow("eight million strips, tables missing") << 1u << 8000000u << 8000000u << false << false;
        // The tables are present, but 200000 strips are more than any photo has.
        QTest::newRow("200000 one-row strips") << 1u << 200000u << 200000u << true << false;
        // 16 rows cannot fill 4000 strips.
        QTest::newRow("more strips than rows") << 64u << 16u << 4000u << true << false;
        // A single strip whose offset sits in the entry itself, declaring 3.6 gigapixels with no
        // data behind it.
        QTest::newRow("60000 x 60000") << 60000u << 60000u << 1u << false << false;
        // 48 strips for 48 rows, each 64 bytes long, all present in the file.
        QTest::newRow("ordinary: one strip per row") << 64u << 48u << 48u << true << true;
    }
    void implausibleTiffStructures()
    {
        QFETCH(quint32, width);
        QFETCH(quint32, height);
        QFETCH(quint32, strips);
        QFETCH(bool, writeTables);
        QFETCH(bool, accepted);
        const QString file = path("declared/%1.tif").arg(QTest::currentDataTag());
        QVERIFY(writeStripTiff(file, width, height, strips, writeTables));
        QCOMPARE(DeclaredSize::isPlausible(file), accepted);
        QCOMPARE(ImageLoader::readProperties(file).has_value(), accepted);
        // The EXIF path must refuse the same files before reading their tables.
        QCOMPARE(ExifReader::readFile(file, true).has_value(), accepted);
        if (accepted)
            QCOMPARE(ImageLoader::loadImage(file).size(), QSize(int(width), int(height)));
        else
            QVERIFY(ImageLoader::loadThumbnail(file, 200).isNull());
    }

    void realFilesPassTheHeaderCheck()
    {
        // The genuine fixtures, rotated DNG included, must not be refused by the header check.
        for (const char *name : {"plain.jpg", "thumb.jpg", "image.png", "image.tif", "raw.dng", "rotated.dng"})
            QVERIFY2(DeclaredSize::isPlausible(path(name)), name);
        QCOMPARE(DeclaredSize::read(path("image.tif"))->pixelSize, QSize(300, 200));
        QCOMPARE(DeclaredSize::read(path("image.png"))->pixelSize, QSize(300, 200));
    }

    void heifByContentWhateverTheName()
    {
        if (!canMakeHeic())
            QSKIP("no HEVC encoder");
        // The HEIC data is copied under a .jpg name.
        const QString file = path("misnamed.jpg");
        QVERIFY(QFile::copy(path("image.heic"), file));
        // decoderFor() chooses the decoder from the file's content, not from its extension.
        QCOMPARE(ImageLoader::decoderFor(file), ImageLoader::Decoder::heif);
        QCOMPARE(ImageLoader::loadThumbnail(file, 200).size(), QSize(200, 150));
    }
};

QTEST_GUILESS_MAIN(TestImageLoader)
#include "tst_imageloader.moc"
