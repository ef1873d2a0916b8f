// Tag names and values that would change what an exiftool command does, or
// that exiftool cannot store as given, are refused before it runs; the photo
// stays byte for byte as it was. Runs against the real /usr/bin/exiftool.

#include "models/MetadataAdjustmentSettings.h"
#include "services/ExifTagName.h"
#include "services/ExifToolService.h"
#include "support/FutureWait.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

// Each test gets a fresh pair of JPEGs from init, and every refusal check ends by comparing the
// photo's bytes with m_before, so a refused call must fail before anything is written to the file.
class ExifToolUnsafeInputTest : public QObject
{
    Q_OBJECT

private:
    // One temporary directory serves every test in the object; init reuses the same two paths
    // inside it.
    QTemporaryDir m_dir;
    QString m_photo;
    QString m_other;
    // The photo's bytes taken at the end of init, before any service call; tests compare against
    // them to prove nothing was written.
    QByteArray m_before;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The failure text of `future`, after it finished; empty on success.
    template <typename T> static QString failed(const QFuture<T> &future)
    {
        // When waitFor reports false within 60'000 ms (one minute), the text is non-empty, so a
        // caller expecting an empty QString treats a run that never finished as a failure rather
        // than a success.
        if (!waitFor(future, 60'000))
            return QStringLiteral("did not finish");
        return failureText(future);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_photo = path("photo.jpg");
        m_other = path("other.jpg");
        // Removed before being recreated, so each test starts from new fixtures rather than files
        // an earlier test rewrote.
        QFile::remove(m_photo);
        QFile::remove(m_other);
        QVERIFY(ImageFixtures::makeJpeg(m_photo, 32, 24));
        QVERIFY(ImageFixtures::makeJpeg(m_other, 32, 24));
        // Another photo whose tags must never reach this one.
        QVERIFY(ImageFixtures::runExifTool(
            m_other, {QStringLiteral("-XMP:Title=Foreign"), QStringLiteral("-IPTC:Keywords=foreign")}));
        // Taken last, after both fixtures exist and the other photo has its tags.
        m_before = TestFiles::readAll(m_photo);
    }

    void namesThatChangeTheCommandAreRefused_data()
    {
        // The case variants expect refusal whatever the letter case, while "Jpeg", "CsvNote" and
        // "GeotagNote" being allowed means a refused word must match the whole name, not a prefix
        // or substring; the empty name and a trailing newline are refused too.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        // Options exiftool reads in the "-NAME=VALUE" form: copy another
        // file's tags, import a CSV or JSON file.
        for (const char *name : {"TagsFromFile", "tagsfromfile", "TAGSFROMFILE", "AllTagsFromFile", "addTagsFromFile",
                                 "csv", "CSV", "j", "json", "JSON"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
        // Pseudo-tags that read a track file or write other tags.
        for (const char *name : {"Geotag", "XMP:Geotag", "geosync", "Geotime", "EXIF:Geotime", "Geolocate"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
        // Tags that act on the file itself rather than on its metadata.
        for (const char *name : {"FilePermissions", "System:FileUserID", "FileGroupID", "FileName", "System:Directory",
                                 "HardLink", "SymLink", "TestName"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
        // Modifier forms and other syntax.
        for (const char *name : {"XMP:all", "Title-", "-Title", "XMP:Title<", "Title=x", "", "XMP:Title\n"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
        // Plain tags stay writable, also those whose names merely contain a refused word.
        for (const char *name : {"XMP:Title", "IPTC:Caption-Abstract", "EXIF:DateTimeOriginal", "Keywords",
                                 "XMP-dc:Subject", "System:FileModifyDate", "Jpeg", "CsvNote", "GeotagNote"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
    }

    void namesThatChangeTheCommandAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, allowed);
        // Only the name check itself; no exiftool process runs here.
        QCOMPARE(ExifTagName::isAllowed(name), allowed);
    }

    // The value is the other photo's path, so an accepted name would form an option that copies
    // its tags or reads it as import data.
    void tagsFromAnotherFileAreNeverCopied()
    {
        ExifToolService exifTool;
        for (const QString &name : {QStringLiteral("TagsFromFile"), QStringLiteral("tagsFromFile"),
                                    QStringLiteral("csv"), QStringLiteral("json")}) {
            const QString failure = failed(exifTool.writeField(m_photo, name, m_other));
            QVERIFY2(failure.contains(QStringLiteral("Invalid tag name")), qPrintable(name + u' ' + failure));
            // Checked inside the loop, so each name's attempt is verified on its own.
            QCOMPARE(TestFiles::readAll(m_photo), m_before);
        }
    }

    void valuesExifToolCannotStoreAreRefused_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reason");
        QTest::newRow("NUL inside") << QStringLiteral("before") + QChar(0) + QStringLiteral("after") << "NUL";
        QTest::newRow("NUL at the end") << QStringLiteral("text") + QChar(0) << "NUL";
        // 0xD83D here has no low surrogate after it, and 0xDE00 below has no high surrogate before
        // it, so neither string is valid UTF-16.
        QTest::newRow("lone high surrogate")
            << QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b") << "not valid Unicode";
        QTest::newRow("lone low surrogate") << QString(QChar(0xDE00)) << "not valid Unicode";
    }

    void valuesExifToolCannotStoreAreRefused()
    {
        QFETCH(QString, value);
        QFETCH(QString, reason);
        ExifToolService exifTool;
        // The same bad value goes through three entry points: a single field, a batch where it is
        // the second pair after a valid one, and writeAIMetadata where it is the second list
        // element after "ok".
        const QString single = failed(exifTool.writeField(m_photo, QStringLiteral("XMP:Title"), value));
        QVERIFY2(single.contains(reason), qPrintable(single));
        const QString several =
            failed(exifTool.writeFields(m_photo, {{QStringLiteral("XMP:Title"), QStringLiteral("fine")},
                                                  {QStringLiteral("XMP:Description"), value}}));
        QVERIFY2(several.contains(reason), qPrintable(several));
        const QString analysis =
            failed(exifTool.writeAIMetadata(m_photo, QStringLiteral("fine"), {QStringLiteral("ok"), value}));
        QVERIFY2(analysis.contains(reason), qPrintable(analysis));
        // One byte comparison after all three calls is enough, since a write by any of them would
        // alter the photo.
        QCOMPARE(TestFiles::readAll(m_photo), m_before);
    }

    // The counterpart of the surrogate rows: U+1F600 is held in QString as a high and low
    // surrogate pair, which must pass the check and read back equal.
    void aPairedSurrogateIsWrittenWhole()
    {
        ExifToolService exifTool;
        const QString smile = QStringLiteral("Smile \U0001F600");
        QCOMPARE(failed(exifTool.writeField(m_photo, QStringLiteral("XMP:Title"), smile)), QString());
        // result() blocks until the read has finished.
        QCOMPARE(exifTool.readMetadataFields(m_photo).result().value(QStringLiteral("XMP:Title")), smile);
    }

    void templateFieldsMustBeEditableFields_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("written");
        QTest::newRow("caption") << QStringLiteral("IPTC:Caption-Abstract") << true;
        QTest::newRow("credit") << QStringLiteral("IPTC:Credit") << true;
        // A plain tag that isAllowed would accept, yet refused here: template keys must come from
        // the editable field list, which is stricter than the name check.
        QTest::newRow("plain tag outside the list") << QStringLiteral("XMP:Label") << false;
        QTest::newRow("copy from a file") << QStringLiteral("TagsFromFile") << false;
        QTest::newRow("file move") << QStringLiteral("Directory") << false;
    }

    void templateFieldsMustBeEditableFields()
    {
        QFETCH(QString, key);
        QFETCH(bool, written);
        MetadataAdjustmentSettings settings;
        settings.enabled = true;
        // A refused key carries the other photo's path, as a copy from it would.
        settings.fieldEdits = {{QStringLiteral("XMP:Title"), QStringLiteral("Mine")},
                               {key, written ? QStringLiteral("Short") : m_other}};
        ExifToolService exifTool;
        const QString failure = failed(exifTool.applyAdjustments(m_photo, settings));
        if (written) {
            QCOMPARE(failure, QString());
            QVERIFY(TestFiles::readAll(m_photo) != m_before);
        } else {
            // The failure text must name the offending key.
            QVERIFY2(failure.contains(key), qPrintable(failure));
            QCOMPARE(TestFiles::readAll(m_photo), m_before);
        }
    }
};

QTEST_GUILESS_MAIN(ExifToolUnsafeInputTest)
#include "tst_exiftoolunsafeinput.moc"
