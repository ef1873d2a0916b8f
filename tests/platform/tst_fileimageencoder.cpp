/*
 * Tests FileImageEncoder, which the template run and the resize sheet share. encode takes a source
 * path, an output format, a quality and an optional size rule, and returns either Encoded (the
 * bytes and their pixel size) or a FileImageEncoderError with a numeric code and a message.
 * writeNewFile puts the bytes at a path that must not already exist, and returns an error text
 * only on failure. Upright decoding, the metadata kept, the chosen formats and the error codes are
 * checked: metadata is read back with exiftool, and formats by sniffing the encoded bytes.
 */
#include "platform/ImageLoader.h"
#include "platform/imaging/FileImageEncoder.h"
#include "platform/imaging/TemplateSizeRule.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The image encoder shared by the template run and the resize sheet: the
// template's size rule, upright decoding, the formats it writes, the
// metadata it keeps, and the new-file write that never replaces.
class FileImageEncoderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // -json prints an array with one object per file, -n gives numeric values (Orientation as 1,
    // not its text), and -G prefixes keys with their group, as in "EXIF:Model". If exiftool fails,
    // the empty output gives an empty array, at(0) is undefined, and the result is an empty
    // object, so the tag checks fail without crashing.
    static QJsonObject exifTags(const QString &file)
    {
        QProcess process;
        process.start(ImageFixtures::exifToolPath, {"-json", "-n", "-G", file});
        process.waitForFinished(30000);
        return QJsonDocument::fromJson(process.readAllStandardOutput()).array().at(0).toObject();
    }

    // The message is logged first because std::get throws bad_variant_access on an error result,
    // and the log is then the only trace of the cause.
    static FileImageEncoder::Encoded encoded(const FileImageEncoder::Result &result)
    {
        if (const auto *error = std::get_if<FileImageEncoderError>(&result))
            qWarning() << "encode failed:" << error->message;
        return std::get<FileImageEncoder::Encoded>(result);
    }

    // Adapts templateTargetSize with fixed limits into the encoder's size rule; the limits are
    // captured by value.
    static FileImageEncoder::SizeRule rule(std::optional<int> width, std::optional<int> height)
    {
        return [=](const QSize &size) { return templateTargetSize(size, width, height); };
    }

private Q_SLOTS:
    void sizeRule_data()
    {
        QTest::addColumn<QSize>("source");
        // In the data, 0 means no limit and -1 means an explicit zero limit (see limit below).
        QTest::addColumn<int>("maxWidth"); // 0: absent
        QTest::addColumn<int>("maxHeight");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("landscape, width only") << QSize(4000, 3000) << 1920 << 0 << QSize(1920, 1440);
        // Upright 3000 x 4000 with width 1920: the long side becomes 1920 and the other side 3000
        // * 1920 / 4000 = 1440.
        QTest::newRow("portrait, width only bounds the long side")
            << QSize(3000, 4000) << 1920 << 0 << QSize(1440, 1920);
        QTest::newRow("height only") << QSize(4000, 3000) << 0 << 1000 << QSize(1000, 750);
        QTest::newRow("box") << QSize(4000, 3000) << 1920 << 1080 << QSize(1440, 1080);
        QTest::newRow("never enlarged") << QSize(800, 600) << 1920 << 0 << QSize(800, 600);
        QTest::newRow("no limits") << QSize(800, 600) << 0 << 0 << QSize(800, 600);
        // 1000 x 5 scaled to a width of 100 gives a height of 0.5, which rounds up to 1. At 1000 x
        // 3 the height would be 0.3, which rounds to 0, and the empty size marks a refusal.
        QTest::newRow("half rounds up") << QSize(1000, 5) << 100 << 0 << QSize(100, 1);
        QTest::newRow("sliver refused") << QSize(1000, 3) << 100 << 0 << QSize();
        QTest::newRow("zero limit refused") << QSize(1000, 800) << -1 << 0 << QSize();
        QTest::newRow("negative limit refused") << QSize(1000, 800) << -5 << -5 << QSize();
    }

    void sizeRule()
    {
        QFETCH(QSize, source);
        QFETCH(int, maxWidth);
        QFETCH(int, maxHeight);
        QFETCH(QSize, expected);
        auto limit = [](int value) {
            if (value == 0)
                return std::optional<int>();
            return std::optional<int>(value == -1 ? 0 : value);
        };
        QCOMPARE(templateTargetSize(source, limit(maxWidth), limit(maxHeight)), expected);
    }

    void rotatedJpegComesOutUprightWithItsMetadata()
    {
        const QString source = path("rotated.jpg");
        QVERIFY(ImageFixtures::makeJpeg(source, 400, 300, true));
        // "-Orientation#=6" writes the raw value 6, so the pixels must be rotated to come out
        // upright.
        QVERIFY(ImageFixtures::runExifTool(source, {"-Orientation#=6", "-EXIF:DateTimeOriginal=2024:12:28 14:30:05",
                                                    "-EXIF:Model=Test Cam", "-IPTC:Keywords=alpha",
                                                    "-IPTC:Keywords=beta", "-XMP:Title=Hello"}));
        const QByteArray before = TestFiles::readAll(source);

        // Upright the picture is 300 x 400: a lone width of 200 bounds its long side.
        const auto result = encoded(
            FileImageEncoder::encode({source, FileImageEncoder::OutputFormat::jpeg, 0.8, rule(200, std::nullopt)}));
        // Upright 300 x 400 with width 200 bounds the long side: 400 becomes 200, and 300 becomes
        // 150.
        QCOMPARE(result.size, QSize(150, 200));
        const QString copy = path("copy.jpg");
        // writeNewFile returns no value on success.
        QVERIFY(!FileImageEncoder::writeNewFile(result.bytes, copy));

        QImage decoded = ImageLoader::loadImage(copy);
        QCOMPARE(decoded.size(), QSize(150, 200));
        const QJsonObject tags = exifTags(copy);
        // Orientation is reset to 1 because the pixels are now upright. The stored width matches
        // the new picture, and the embedded thumbnail is dropped.
        QCOMPARE(tags.value("EXIF:Orientation").toInt(), 1);
        QCOMPARE(tags.value("EXIF:DateTimeOriginal").toString(), QStringLiteral("2024:12:28 14:30:05"));
        QCOMPARE(tags.value("EXIF:Model").toString(), QStringLiteral("Test Cam"));
        QCOMPARE(tags.value("IPTC:Keywords").toArray(), (QJsonArray{"alpha", "beta"}));
        QCOMPARE(tags.value("XMP:Title").toString(), QStringLiteral("Hello"));
        QCOMPARE(tags.value("EXIF:ExifImageWidth").toInt(), 150);
        QVERIFY(!tags.contains("EXIF:ThumbnailImage") && !tags.contains("EXIF:ThumbnailOffset"));
        // The source file is left byte for byte unchanged.
        QCOMPARE(TestFiles::readAll(source), before);
    }

    void formatsFollowTheChoice_data()
    {
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("readerFormat");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("keepsExtension");
        // Original keeps the source's format, while extensionFor gives a normalized extension
        // ("tiff", "jpg"). keepsSourceExtension is still true, so the source's own suffix, even in
        // capitals, stays on the output.
        QTest::newRow("original png") << "a.PNG" << int(ImageFormat::original) << QByteArray("png") << "png" << true;
        QTest::newRow("original tiff") << "a.tif" << int(ImageFormat::original) << QByteArray("tiff") << "tiff" << true;
        QTest::newRow("original jpeg") << "a.jpeg" << int(ImageFormat::original) << QByteArray("jpeg") << "jpg" << true;
        QTest::newRow("png from jpeg") << "a.jpg" << int(ImageFormat::png) << QByteArray("png") << "png" << false;
        QTest::newRow("jpeg from png") << "a.png" << int(ImageFormat::jpeg) << QByteArray("jpeg") << "jpg" << false;
    }

    void formatsFollowTheChoice()
    {
        QFETCH(QString, sourceName);
        QFETCH(int, format);
        QFETCH(QByteArray, readerFormat);
        QFETCH(QString, extension);
        QFETCH(bool, keepsExtension);
        const QString source = path(sourceName);
        const QString suffix = QFileInfo(source).suffix().toLower();
        // Both .jpg and .jpeg suffixes fall through to the JPEG fixture.
        if (suffix == "png")
            QVERIFY(ImageFixtures::makePng(source, 64, 48));
        else if (suffix == "tif")
            QVERIFY(ImageFixtures::makeTiff(source, 64, 48));
        else
            QVERIFY(ImageFixtures::makeJpeg(source, 64, 48));
        const auto output = FileImageEncoder::outputFormatFor(ImageFormat(format), source);
        QCOMPARE(FileImageEncoder::extensionFor(output), extension);
        QCOMPARE(FileImageEncoder::keepsSourceExtension(output, source), keepsExtension);
        // An empty size rule keeps the source's size, 64 x 48.
        const auto result = encoded(FileImageEncoder::encode({source, output, 0.9, {}}));
        QCOMPARE(result.size, QSize(64, 48));
        QByteArray bytes = result.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // The format is sniffed from the bytes, so this checks the real encoding and not just a
        // name.
        QCOMPARE(QImageReader::imageFormat(&buffer), readerFormat);
    }

    void originalOfRawOrGifIsJpeg()
    {
        // Originals that are RAW or GIF are written as JPEG, and GIF's suffix is then not kept;
        // HEIC stays HEIC.
        QCOMPARE(FileImageEncoder::outputFormatFor(ImageFormat::original, "/x/a.CR2"),
                 FileImageEncoder::OutputFormat::jpeg);
        QCOMPARE(FileImageEncoder::outputFormatFor(ImageFormat::original, "/x/a.gif"),
                 FileImageEncoder::OutputFormat::jpeg);
        QVERIFY(!FileImageEncoder::keepsSourceExtension(FileImageEncoder::OutputFormat::jpeg, "/x/a.gif"));
        QCOMPARE(FileImageEncoder::outputFormatFor(ImageFormat::original, "/x/a.HEIC"),
                 FileImageEncoder::OutputFormat::heic);
    }

    void heicIsRealHeifWithExif()
    {
        if (!FileImageEncoder::canEncodeHeic())
            QSKIP("no HEVC encoder on this machine");
        const QString source = path("for-heic.jpg");
        QVERIFY(ImageFixtures::makeJpeg(source, 321, 241));
        QVERIFY(ImageFixtures::runExifTool(source, {"-EXIF:Model=Heif Cam", "-XMP:Title=In HEIC"}));
        const auto result = encoded(
            FileImageEncoder::encode({source, FileImageEncoder::OutputFormat::heic, 0.7, rule(161, std::nullopt)}));
        // Bytes 4 to 7 of an ISO base media file hold the "ftyp" box type.
        QCOMPARE(result.bytes.mid(4, 4), QByteArray("ftyp"));
        const QString copy = path("copy.heic");
        QVERIFY(!FileImageEncoder::writeNewFile(result.bytes, copy));
        const QImage decoded = ImageLoader::loadImage(copy);
        // 321 x 241 at a width of 161 gives a height of 241 * 161 / 321 ≈ 120.9, which rounds to
        // 121.
        QCOMPARE(decoded.size(), QSize(161, 121));
        QVERIFY(ImageFixtures::near(decoded.pixel(80, 10), Qt::red));
        const QJsonObject tags = exifTags(copy);
        QCOMPARE(tags.value("EXIF:Model").toString(), QStringLiteral("Heif Cam"));
        QCOMPARE(tags.value("XMP:Title").toString(), QStringLiteral("In HEIC"));
    }

    void greyAndIndexedSourcesAreConverted()
    {
        QImage grey(80, 60, QImage::Format_Grayscale8);
        grey.fill(128);
        QVERIFY(grey.save(path("grey.jpg"), "jpeg"));
        QImage indexed = ImageFixtures::twoTone(80, 60).convertToFormat(QImage::Format_Indexed8);
        QVERIFY(indexed.save(path("indexed.png"), "png"));
        // Greyscale and indexed sources go through both the JPEG and PNG encoders, each scaled
        // from 80 x 60 to 40 x 30.
        for (const QString &name : {QStringLiteral("grey.jpg"), QStringLiteral("indexed.png")}) {
            for (auto format : {FileImageEncoder::OutputFormat::jpeg, FileImageEncoder::OutputFormat::png}) {
                const auto result = FileImageEncoder::encode({path(name), format, 0.8, rule(40, std::nullopt)});
                QVERIFY2(std::holds_alternative<FileImageEncoder::Encoded>(result), qPrintable(name));
                QCOMPARE(std::get<FileImageEncoder::Encoded>(result).size, QSize(40, 30));
            }
        }
    }

    void unreadableSourcesFailWithCodeOne_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("zero bytes") << QByteArray();
        QTest::newRow("text named jpg") << QByteArray("just some text, not a picture\n");
        QByteArray truncated;
        {
            QVERIFY(ImageFixtures::makeJpeg(path("whole.jpg"), 200, 100));
            // The first 120 bytes of a JPEG leave a header with no decodable picture. The block
            // scopes the fixture's creation within the data function.
            truncated = TestFiles::readAll(path("whole.jpg")).left(120);
        }
        QTest::newRow("truncated") << truncated;
    }

    void unreadableSourcesFailWithCodeOne()
    {
        QFETCH(QByteArray, bytes);
        const QString source = TestFiles::createFile(path("bad.jpg"), bytes);
        const auto result = FileImageEncoder::encode({source, FileImageEncoder::OutputFormat::jpeg, 0.8, {}});
        QVERIFY(std::holds_alternative<FileImageEncoderError>(result));
        // Code 1 means the source could not be loaded, whether it is empty, not an image, or cut
        // short.
        QCOMPARE(std::get<FileImageEncoderError>(result).code, 1);
        QCOMPARE(std::get<FileImageEncoderError>(result).localizedDescription(),
                 QStringLiteral("Failed to load image"));
    }

    void sliverTargetFailsWithCodeTwo()
    {
        QVERIFY(ImageFixtures::makePng(path("sliver.png"), 1000, 3));
        // The rule refuses 1000 x 3 at a width of 100 (height 0.3 rounds to 0), and encode reports
        // that refusal as code 2.
        const auto result = FileImageEncoder::encode(
            {path("sliver.png"), FileImageEncoder::OutputFormat::png, 1, rule(100, std::nullopt)});
        QCOMPARE(std::get<FileImageEncoderError>(result).code, 2);
        QCOMPARE(std::get<FileImageEncoderError>(result).message, QStringLiteral("Failed to create graphics context"));
    }

    void newFileNeverReplaces()
    {
        const QString taken = TestFiles::createFile(path("out/taken.jpg"), "old");
        bool nameTaken = false;
        // An existing name fails, sets nameTaken, leaves the old content in place, and leaves no
        // extra file in the folder.
        const std::optional<QString> error = FileImageEncoder::writeNewFile("new bytes", taken, &nameTaken);
        QVERIFY(error);
        QVERIFY(nameTaken);
        QCOMPARE(TestFiles::readAll(taken), QByteArray("old"));
        QCOMPARE(TestFiles::entryNames(path("out")), QStringList{"taken.jpg"});

        // A missing parent folder is an error and is not created.
        QVERIFY(FileImageEncoder::writeNewFile("x", path("missing-folder/a.jpg")));
        QVERIFY(!QFileInfo::exists(path("missing-folder")));
    }
};

QTEST_GUILESS_MAIN(FileImageEncoderTest)
#include "tst_fileimageencoder.moc"
