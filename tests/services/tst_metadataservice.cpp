/*
 * Exercises MetadataService on real image files and on its static helpers. ImageFixtures makes the
 * files in a shared temporary folder, and exiftool writes one set of camera tags into each.
 * metadata() returns a future, and the facts helper waits on it. cache() exposes the stored
 * entries. The tests show that a file with facts is cached, that a non-image is not cached and is
 * read again next time, and that a file changed in place is read again. The wrongly typed tags are
 * written directly with Exiv2, to check that such values are left absent.
 */
#include "services/MetadataService.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QtTest>

#include <exiv2/exiv2.hpp>

using namespace ImageFixtures;

namespace {
// Blocks until the read finishes. The result is empty when the file gives no facts.
std::optional<FileMetadata> facts(MetadataService &service, const QString &path)
{
    QFuture<std::optional<FileMetadata>> future = service.metadata(path);
    future.waitForFinished();
    return future.result();
}

// exiftool arguments. The date uses the EXIF colon form, and the exposure time 1/250 is expected
// back as "1/250s".
QStringList cameraTags()
{
    return {QStringLiteral("-EXIF:Make=Quorvela Optics"),
            QStringLiteral("-EXIF:Model=QV-1"),
            QStringLiteral("-EXIF:DateTimeOriginal=2023:07:14 09:30:00"),
            QStringLiteral("-EXIF:ISO=400"),
            QStringLiteral("-EXIF:FNumber=2.8"),
            QStringLiteral("-EXIF:FocalLength=35"),
            QStringLiteral("-EXIF:ExposureTime=1/250")};
}
} // namespace

// Image facts of real files of each kind, the caching rules and the text rules.
class TestMetadataService : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run. Each test uses its own file names within it.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void factsOfEachFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("jpeg") << "photo.jpg" << QSize(640, 480);
        QTest::newRow("tiff") << "photo.tif" << QSize(320, 240);
        QTest::newRow("png") << "photo.png" << QSize(320, 240);
        QTest::newRow("heic") << "photo.heic" << QSize(640, 480);
        QTest::newRow("dng") << "photo.dng" << QSize(256, 192);
    }

    void factsOfEachFormat()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QString file = path(name);
        // The fixture is chosen by the file's extension.
        if (name.endsWith(".jpg"))
            QVERIFY(makeJpeg(file, size.width(), size.height()));
        else if (name.endsWith(".tif"))
            QVERIFY(makeTiff(file, size.width(), size.height()));
        else if (name.endsWith(".png"))
            QVERIFY(makePng(file, size.width(), size.height()));
        else if (name.endsWith(".heic")) {
            // HEIC files need an HEVC encoder on the machine, so the row is skipped without one.
            if (!canMakeHeic())
                QSKIP("no HEVC encoder");
            QVERIFY(makeHeic(file, size.width(), size.height()));
        } else
            QVERIFY(makeDng(file, size.width(), size.height()));
        QVERIFY(runExifTool(file, cameraTags()));

        MetadataService service;
        const std::optional<FileMetadata> metadata = facts(service, file);
        QVERIFY(metadata);
        QCOMPARE(metadata->cameraMake, std::optional<QString>("Quorvela Optics"));
        QCOMPARE(metadata->cameraModel, std::optional<QString>("QV-1"));
        // The date comes back as a local time with no seconds.
        QCOMPARE(metadata->dateTaken, std::optional<QDateTime>(QDateTime(QDate(2023, 7, 14), QTime(9, 30))));
        QCOMPARE(metadata->iso, std::optional<int>(400));
        QCOMPARE(metadata->aperture, std::optional<double>(2.8));
        QCOMPARE(metadata->focalLength, std::optional<double>(35));
        QCOMPARE(metadata->shutterSpeed, std::optional<QString>("1/250s"));
        QCOMPARE(metadata->width, std::optional<int>(size.width()));
        QCOMPARE(metadata->height, std::optional<int>(size.height()));
    }

    void pngWithoutExifHasOnlyItsSizeAndIsCached()
    {
        const QString file = path("plain.png");
        QVERIFY(makePng(file, 30, 20));
        MetadataService service;
        FileMetadata expected;
        expected.width = 30;
        expected.height = 20;
        // Comparing the whole struct proves that every field other than the size is absent.
        QCOMPARE(facts(service, file), std::optional<FileMetadata>(expected));
        QCOMPARE(service.cache().count(), 1);
    }

    void nonImageIsAbsentAndReadAgain()
    {
        const QString file = TestFiles::createFile(path("notes.jpg"), "just text");
        MetadataService service;
        // No facts, and nothing was stored in the cache.
        QCOMPARE(facts(service, file), std::nullopt);
        QCOMPARE(service.cache().count(), 0);
        // Once the file becomes a picture, the next request reads it.
        QVERIFY(makeJpeg(file, 40, 30));
        QCOMPARE(facts(service, file)->width, std::optional<int>(40));
    }

    void vanishedFileIsAbsent()
    {
        MetadataService service;
        QCOMPARE(facts(service, path("gone.jpg")), std::nullopt);
    }

    // A file rewritten in place (here by exiftool) is read again, not served
    // from the cache.
    void rewrittenFileIsNotServedStale()
    {
        const QString file = path("rewritten.jpg");
        QVERIFY(makeJpeg(file, 64, 48));
        QVERIFY(runExifTool(file, {QStringLiteral("-EXIF:Model=First")}));
        MetadataService service;
        QCOMPARE(facts(service, file)->cameraModel, std::optional<QString>("First"));
        QVERIFY(runExifTool(file, {QStringLiteral("-EXIF:Model=Second")}));
        QCOMPARE(facts(service, file)->cameraModel, std::optional<QString>("Second"));
    }

    // An empty ISO list gives no ISO. For a longer list, the first value is taken.
    void isoList()
    {
        ImageProperties properties;
        properties.isoSpeedRatings = QList<qint64>{};
        QCOMPARE(MetadataService::extractMetadata(properties).iso, std::nullopt);
        properties.isoSpeedRatings = QList<qint64>{100, 200};
        QCOMPARE(MetadataService::extractMetadata(properties).iso, std::optional<int>(100));
    }

    // Only the exact "YYYY:MM:DD HH:MM:SS" form is accepted. The all-zero date and a trailing time
    // zone offset are rejected.
    void exifDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("colons") << "2023:07:14 09:30:00" << QDateTime(QDate(2023, 7, 14), QTime(9, 30));
        QTest::newRow("dashes") << "2023-07-14 09:30:00" << QDateTime();
        QTest::newRow("zero date") << "0000:00:00 00:00:00" << QDateTime();
        QTest::newRow("trailing text") << "2023:07:14 09:30:00+02:00" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }

    void exifDates()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> parsed = MetadataService::parseExifDate(text);
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(*parsed, expected);
            QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
        }
    }

    // Values of one second or more are written as seconds with one decimal. Shorter values are
    // written as 1/N, with N the rounded reciprocal: 0.0125 gives 80, and 0.3 gives 3.33, which
    // becomes 3. Zero, negative values, infinity and NaN are absent. So are values whose
    // reciprocal does not fit in 64 bits, including the smallest denormal, whose reciprocal is
    // infinite.
    void shutterSpeedText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text"); // empty: absent
        QTest::newRow("1") << 1.0 << "1.0s";
        QTest::newRow("2") << 2.0 << "2.0s";
        QTest::newRow("1.5") << 1.5 << "1.5s";
        QTest::newRow("30") << 30.0 << "30.0s";
        QTest::newRow("0.5") << 0.5 << "1/2s";
        QTest::newRow("0.0125") << 0.0125 << "1/80s";
        QTest::newRow("0.004") << 0.004 << "1/250s";
        QTest::newRow("0.3") << 0.3 << "1/3s";
        QTest::newRow("1/3") << 1.0 / 3.0 << "1/3s";
        QTest::newRow("0") << 0.0 << "";
        QTest::newRow("negative") << -0.5 << "";
        QTest::newRow("infinite") << qInf() << "";
        QTest::newRow("NaN") << qQNaN() << "";
        QTest::newRow("reciprocal beyond 64 bits") << 1e-30 << "";
        QTest::newRow("smallest denormal") << 4.9e-324 << "";
    }

    void shutterSpeedText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        const std::optional<QString> result = MetadataService::shutterSpeedText(seconds);
        if (text.isEmpty())
            QCOMPARE(result, std::nullopt);
        else
            QCOMPARE(result, std::optional<QString>(text));
    }

    // A value of the wrong type leaves its field absent instead of guessing.
    void wronglyTypedTagsAreAbsent()
    {
        const QString file = path("typed.jpg");
        QVERIFY(makeJpeg(file, 32, 32));
        {
            // The block closes the Exiv2 image before the service reads the file.
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
            image->readMetadata();
            Exiv2::ExifData &exif = image->exifData();
            // FNumber is stored as ASCII text instead of a number, and Make is stored as an
            // unsigned short. The Model stays a normal string, as a control.
            Exiv2::Value::AutoPtr text = Exiv2::Value::create(Exiv2::asciiString);
            text->read("2.8");
            exif.add(Exiv2::ExifKey("Exif.Photo.FNumber"), text.get());
            Exiv2::Value::AutoPtr number = Exiv2::Value::create(Exiv2::unsignedShort);
            number->read("7");
            exif.add(Exiv2::ExifKey("Exif.Image.Make"), number.get());
            exif["Exif.Image.Model"] = "Typed";
            image->writeMetadata();
        }
        MetadataService service;
        const std::optional<FileMetadata> metadata = facts(service, file);
        QVERIFY(metadata);
        QCOMPARE(metadata->cameraModel, std::optional<QString>("Typed"));
        QCOMPARE(metadata->aperture, std::nullopt);
        QCOMPARE(metadata->cameraMake, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestMetadataService)
#include "tst_metadataservice.moc"
