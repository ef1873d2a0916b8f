/*
 * Exercises MetadataEditorModel, which turns a flat JSON object of "Group:Tag" keys into grouped,
 * searchable rows and saves the edited values through ExifToolService. Metadata is either handed
 * to the model with setCurrentMetadata or read from a real JPEG by the real exiftool.
 * loadInitialValues must follow, so that the edited values start equal to the current ones. The
 * third constructor argument is a refresh callback that the model calls after a save; it must call
 * the done function it receives, and here it either re-reads the file or just calls done. Files
 * written by exiftool are checked independently by matching exiv2's key names, and a FakeExifTool
 * stands in where a tool is meant to fail.
 */
#include "metadata/FakeExifTool.h"
#include "metadata/MetadataEditorModel.h"
#include "platform/LogSink.h"
#include "services/ExifToolService.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QJsonArray>
#include <QProcess>
#include <QtTest>

namespace {

// Runs exiv2 with -pa to print all tags, waits up to 30 seconds, and splits the output into
// non-empty lines. If exiv2 cannot be started, the result is an empty list.
QStringList exiv2Lines(const QString &path)
{
    QProcess process;
    process.start("exiv2", {"-pa", path});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The sample spans several groups. It has a numeric value, a list value, a Composite value, a File
// value and one key with no group prefix.
QJsonObject sample()
{
    return {{"SourceFile", "/p/a.jpg"},
            {"EXIF:Artist", "Ann"},
            {"EXIF:Make", "Canon"},
            {"EXIF:ImageWidth", 6000},
            {"File:FileName", "a.jpg"},
            {"IPTC:Keywords", QJsonArray{"Sky", "Sea"}},
            {"XMP:Title", "Lake"},
            {"Composite:ImageSize", "6000x4000"},
            {"Make", "bare"}};
}

// Keeps the group names in the order groupedRows returns them, so comparing the result also checks
// the order of the groups.
QStringList groupNames(const QList<MetadataEditorModel::RowGroup> &groups)
{
    QStringList names;
    for (const auto &group : groups)
        names.append(group.group);
    return names;
}

} // namespace

// The Edit All Metadata sheet's rows, counts and search, and its save loop
// against the real exiftool (read back with exiv2) and a failing fake.
class TestMetadataEditorModel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Log lines captured through LogSink; init clears the list before each test.
    QStringList m_log;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void init()
    {
        m_log.clear();
        // The sink is installed for each test and removed in cleanup, so the lambda that captures
        // this is not called after the test ends.
        LogSink::setSink([this](const LogRecord &record) { m_log.append(record.line); });
    }
    void cleanup() { LogSink::setSink({}); }

    void rowsCountsAndSearch()
    {
        // These tests never save, so the service is built on a search whose function returns an
        // empty string.
        ExifToolService unused(ExifToolSearch{{}, [] { return QString(); }});
        MetadataEditorModel model(unused, "/p/a.jpg", {});
        model.setCurrentMetadata(sample());
        model.loadInitialValues();
        // Groups come out sorted by name, and the list includes Other although no key in the
        // sample carries that prefix.
        QCOMPARE(groupNames(model.groupedRows()), (QStringList{"Composite", "EXIF", "File", "IPTC", "Other", "XMP"}));
        // Only these three groups start expanded.
        QCOMPARE(model.expandedGroups(), (QSet<QString>{"Composite", "EXIF", "File"}));
        QCOMPARE(model.modifiedCount(), 0);
        QVERIFY(!model.hasChanges());
        // Read-only rows are never in the edited map, and typing into them is ignored.
        QVERIFY(!model.editedValues().contains("EXIF:ImageWidth"));
        QVERIFY(!model.editedValues().contains("File:FileName"));
        model.setEditedValue("File:FileName", "b.jpg");
        // File:FileName is read-only, so the edit is dropped and the count stays at zero.
        QCOMPARE(model.modifiedCount(), 0);

        model.setEditedValue("EXIF:Artist", "Bob");
        QCOMPARE(model.modifiedCount(), 1);
        model.setEditedValue("EXIF:Artist", "Ann");
        // Setting the original value again removes the field from the count. A field counts as
        // modified by comparison with its loaded value, not by having been edited.
        QCOMPARE(model.modifiedCount(), 0);
        QVERIFY(!model.hasChanges());

        model.setEditedValue("XMP:Title", "River");
        model.setSearchText("ARTIST");
        // Search ignores case: "ARTIST" finds EXIF:Artist.
        QCOMPARE(model.filteredRows().size(), 1);
        QCOMPARE(model.filteredRows().first().field, QString("EXIF:Artist"));
        QCOMPARE(model.modifiedCount(), 1); // counts rows that are not shown too
        model.setSearchText("iptc");
        QCOMPARE(groupNames(model.groupedRows()), QStringList{"IPTC"});
        // The two-element keyword array is shown as one string joined with ", ".
        QCOMPARE(model.groupedRows().first().items.first().currentValue, QString("Sky, Sea"));
        model.setSearchText("nothing like it");
        QVERIFY(model.groupedRows().isEmpty());
    }

    // Puts 1000 tags in one group. Every tag gets a row, the last row shows the last number
    // converted to text, and every tag has an entry among the edited values.
    void aThousandTags()
    {
        ExifToolService unused(ExifToolSearch{{}, [] { return QString(); }});
        MetadataEditorModel model(unused, "/p/a.dng", {});
        QJsonObject metadata{{"SourceFile", "/p/a.dng"}};
        for (int i = 0; i < 1000; ++i)
            metadata.insert(QStringLiteral("MakerNotes:Tag%1").arg(i, 4, 10, QLatin1Char('0')), i);
        model.setCurrentMetadata(metadata);
        model.loadInitialValues();
        QCOMPARE(model.groupedRows().size(), 1);
        QCOMPARE(model.groupedRows().first().items.size(), 1000);
        QCOMPARE(model.groupedRows().first().items.last().currentValue, QString("999"));
        QCOMPARE(model.editedValues().size(), 1000);
        QCOMPARE(model.modifiedCount(), 0);
    }

    void emptyMetadataHasNothingToSave()
    {
        FakeExifTool fake(path("fake-empty"));
        ExifToolService service(fake.search());
        int refreshes = 0;
        // Counts each call of the refresh callback; the comma operator lets one expression count
        // the call and then call done.
        MetadataEditorModel model(service, path("a.jpg"), [&](std::function<void()> done) { ++refreshes, done(); });
        model.loadInitialValues();
        QVERIFY(model.groupedRows().isEmpty());
        QVERIFY(!model.hasChanges());
        QSignalSpy saving(&model, &MetadataEditorModel::savingChanged);
        model.saveChanges();
        // savingChanged fires twice, once when the save starts and once when it ends, even though
        // there is nothing to write.
        QTRY_COMPARE(saving.size(), 2);
        QCOMPARE(model.saveError(), std::optional<QString>("No changes detected"));
        QCOMPARE(fake.runs(), 0);
        // With no changes, exiftool never runs, yet the model still reports "No changes detected"
        // and refreshes once.
        QCOMPARE(refreshes, 1);
    }

    void failuresMessageShowsFiveAndTheRest()
    {
        FakeExifTool fake(path("fake-fail"));
        // The fake answers every run with exit code 1 and this error text, so every field fails.
        fake.answer({}, 1, "Error: boom");
        ExifToolService service(fake.search());
        QJsonObject metadata{{"SourceFile", "x"}};
        for (int i = 1; i <= 7; ++i)
            metadata.insert(QStringLiteral("XMP:Tag%1").arg(i), "old");
        MetadataEditorModel model(service, path("a.jpg"), [](std::function<void()> done) { done(); });
        model.setCurrentMetadata(metadata);
        model.loadInitialValues();
        for (int i = 1; i <= 7; ++i)
            model.setEditedValue(QStringLiteral("XMP:Tag%1").arg(i), "new");
        QSignalSpy finished(&model, &MetadataEditorModel::finished);
        model.saveChanges();
        QVERIFY(model.isSaving());
        QTRY_VERIFY_WITH_TIMEOUT(!model.isSaving(), 30000);
        // The model runs exiftool once per edited field, so seven edits mean seven runs. finished
        // is not emitted when a field fails.
        QCOMPARE(fake.runs(), 7);
        QCOMPARE(finished.size(), 0);
        // The message opens with the total number of failures, lists at most five fields with
        // their errors, then sums up the rest: seven failures give five lines and "... and 2
        // more".
        QStringList expected{"Failed to save 7 field(s):"};
        for (int i = 1; i <= 5; ++i)
            expected.append(QStringLiteral("XMP:Tag%1: ExifTool failed: XMP:Tag%1: Error: boom").arg(i));
        expected.append("... and 2 more");
        QCOMPARE(model.saveError(), std::optional<QString>(expected.join('\n')));
        // Every failure is logged, including the two that the message leaves out.
        QCOMPARE(m_log.filter("Failed to save XMP:Tag").size(), 7);
    }

    void savesWithTheRealExifTool()
    {
        const QString jpeg = path("photo.jpg");
        QVERIFY(ImageFixtures::makeJpeg(jpeg, 32, 24));
        ExifToolService service;
        // Reads the file's metadata through the service, waits for the result, hands it to the
        // model, and then calls done.
        auto reread = [&](MetadataEditorModel *model, std::function<void()> done) {
            QFuture<QJsonObject> read = service.readMetadata(jpeg);
            read.waitForFinished();
            model->setCurrentMetadata(read.result());
            done();
        };
        MetadataEditorModel *model = nullptr;
        // The model pointer is set only after construction, because the callback given to the
        // constructor has to refer to the model being built.
        MetadataEditorModel editor(service, jpeg, [&](std::function<void()> done) { reread(model, done); });
        model = &editor;
        // The first read runs before loadInitialValues, so the edited values start from the file's
        // real tags.
        reread(model, [] {});
        editor.loadInitialValues();
        // A comma-separated keyword value is split into separate IPTC keywords; the exiv2 check
        // below finds two of them.
        editor.setEditedValue("IPTC:Keywords", "alpha, beta");
        // A caption with a comma stays one value; IPTC keeps non-Latin text as UTF-8.
        editor.setEditedValue("IPTC:Caption-Abstract", "東京, 日本");
        editor.setEditedValue("XMP:Description", "Paris, France");
        editor.setEditedValue("EXIF:Artist", "Ann Lee");
        QSignalSpy finished(&editor, &MetadataEditorModel::finished);
        editor.saveChanges();
        // finished signals a successful save; the real tool gets up to 60 seconds.
        QVERIFY(finished.wait(60000));
        QVERIFY(!editor.saveError());
        // The refresh re-reads the file, so the written values become the current ones and nothing
        // counts as modified.
        QCOMPARE(editor.modifiedCount(), 0);

        const QStringList lines = exiv2Lines(jpeg);
        const QStringList keywords = lines.filter("Iptc.Application2.Keywords");
        QCOMPARE(keywords.size(), 2);
        QVERIFY(keywords.at(0).endsWith("alpha"));
        QVERIFY(keywords.at(1).endsWith("beta"));
        QCOMPARE(lines.filter("Iptc.Application2.Caption").size(), 1);
        QVERIFY2(lines.filter("Iptc.Application2.Caption").first().endsWith("東京, 日本"),
                 qPrintable(lines.join('\n')));
        QVERIFY(lines.filter("Xmp.dc.description").first().endsWith("Paris, France"));
        QVERIFY(lines.filter("Exif.Image.Artist").first().endsWith("Ann Lee"));
        // The refreshed metadata holds the keywords as an array of two.
        QCOMPARE(editor.currentMetadata().value("IPTC:Keywords").toArray().size(), 2);
    }

    void oneOfSeveralFailing()
    {
        const QString jpeg = path("mixed.jpg");
        QVERIFY(ImageFixtures::makeJpeg(jpeg, 32, 24));
        ExifToolService service;
        MetadataEditorModel *model = nullptr;
        auto reread = [&](std::function<void()> done) {
            QFuture<QJsonObject> read = service.readMetadata(jpeg);
            read.waitForFinished();
            QJsonObject metadata = read.result();
            // A key exiftool would never print, refused before any run.
            metadata.insert("XMP:Bad<", "x");
            model->setCurrentMetadata(metadata);
            done();
        };
        MetadataEditorModel editor(service, jpeg, reread);
        model = &editor;
        reread([] {});
        editor.loadInitialValues();
        editor.setEditedValue("XMP:Bad<", "y");
        editor.setEditedValue("EXIF:Artist", "Ann");
        QSignalSpy finished(&editor, &MetadataEditorModel::finished);
        editor.saveChanges();
        QTRY_VERIFY_WITH_TIMEOUT(!editor.isSaving(), 60000);
        // Only the bad key fails. EXIF:Artist is still written and read back, the failed field
        // stays modified, and finished is not emitted.
        QCOMPARE(finished.size(), 0);
        QVERIFY(editor.saveError());
        QVERIFY(editor.saveError()->startsWith("Failed to save 1 field(s):\nXMP:Bad<: ExifTool failed: XMP:Bad<: "));
        QCOMPARE(editor.modifiedCount(), 1);
        QCOMPARE(editor.currentMetadata().value("EXIF:Artist").toString(), QString("Ann"));
    }

    void failedWritesLeaveTheBytes()
    {
        const QString jpeg = path("truncated.jpg");
        QVERIFY(ImageFixtures::makeJpeg(jpeg, 64, 64));
        const QByteArray whole = TestFiles::readAll(jpeg);
        // Cutting the JPEG to its first third gives a file that exiftool cannot write to.
        TestFiles::createFile(jpeg, whole.left(whole.size() / 3));
        const QByteArray before = TestFiles::readAll(jpeg);
        ExifToolService service;
        MetadataEditorModel editor(service, jpeg, [](std::function<void()> done) { done(); });
        editor.setCurrentMetadata({{"SourceFile", jpeg}, {"EXIF:Artist", "x"}, {"XMP:Title", "t"}});
        editor.loadInitialValues();
        editor.setEditedValue("EXIF:Artist", "y");
        // Clearing a value to the empty string also counts as an edit, so two fields fail.
        editor.setEditedValue("XMP:Title", "");
        editor.saveChanges();
        QTRY_VERIFY_WITH_TIMEOUT(!editor.isSaving(), 60000);
        QVERIFY(editor.saveError() && editor.saveError()->startsWith("Failed to save 2 field(s):\n"));
        // After both failures the file's bytes are unchanged.
        QCOMPARE(TestFiles::readAll(jpeg), before);
    }

    void unwritableFolderFailsAndLeavesTheFile()
    {
        // The superuser can write into the read-only folder anyway, so the test would not show the
        // failure.
        if (geteuid() == 0)
            QSKIP("permissions do not bind the superuser");
        const QString folder = TestFiles::createFolder(path("locked"));
        const QString jpeg = folder + "/a.jpg";
        QVERIFY(ImageFixtures::makeJpeg(jpeg, 16, 16));
        const QByteArray before = TestFiles::readAll(jpeg);
        // The owner can still read and enter the folder but cannot write to it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        ExifToolService service;
        MetadataEditorModel editor(service, jpeg, [](std::function<void()> done) { done(); });
        editor.setCurrentMetadata({{"SourceFile", jpeg}, {"EXIF:Artist", "x"}});
        editor.loadInitialValues();
        editor.setEditedValue("EXIF:Artist", "y");
        editor.saveChanges();
        QTRY_VERIFY_WITH_TIMEOUT(!editor.isSaving(), 60000);
        // Write permission is restored before the checks, so QTemporaryDir can still remove the
        // folder if a check below fails.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(editor.saveError() && editor.saveError()->startsWith("Failed to save 1 field(s):\nEXIF:Artist: "));
        QCOMPARE(TestFiles::readAll(jpeg), before);
    }
};

QTEST_GUILESS_MAIN(TestMetadataEditorModel)
#include "tst_metadataeditormodel.moc"
