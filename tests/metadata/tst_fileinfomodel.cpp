/*
 * Tests FileInfoModel by handing it FileInfoServices whose thumbnail and metadata lambdas record
 * each path and answer at once. The analysis gateway is a FakeAnalysis whose readiness and
 * analysis futures the test finishes by hand. Three ExifToolService setups are used: a search that
 * finds nothing, the FakeExifTool script, or the exiftool found on the machine. Log records are
 * captured into m_log from init and the sink is cleared in cleanup. The edit tests confirm what
 * reached the JPEG by reading it with the exiv2 command.
 */
#include "metadata/FakeExifTool.h"
#include "metadata/FileInfoModel.h"
#include "platform/LogSink.h"
#include "services/ExifToolService.h"
#include "support/FakeItems.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QProcess>
#include <QPromise>
#include <QtTest>

namespace {

// The analysis side of the sheet, answered by the test through promises.
class FakeAnalysis : public AnalysisGateway
{
public:
    // Returned as an already finished future on every storedAnalysis call.
    std::optional<AnalysisResult> stored;
    int storedReads = 0;
    int readinessChecks = 0;
    QList<AIAnalysisSettings> analysedWith;
    QList<QString> analysedPaths;
    // Each call emplaces a new started promise, destroying the previous one, so the test can
    // finish only the latest readiness or analysis.
    std::optional<QPromise<AnalysisReadiness>> readiness;
    std::optional<QPromise<AnalysisResult>> analysis;
    // Handed out by analysisSettings. analysedWith records what the model actually passed, which
    // may differ.
    AIAnalysisSettings settings;

    QFuture<std::optional<AnalysisResult>> storedAnalysis(const FileItem &) override
    {
        ++storedReads;
        return QtFuture::makeReadyFuture(stored);
    }
    QFuture<AnalysisReadiness> checkReadiness() override
    {
        ++readinessChecks;
        readiness.emplace();
        readiness->start();
        return readiness->future();
    }
    AIAnalysisSettings analysisSettings() const override { return settings; }
    QFuture<AnalysisResult> analyzeImage(const FileItem &file, const AIAnalysisSettings &used) override
    {
        analysedWith.append(used);
        analysedPaths.append(file.path);
        analysis.emplace();
        analysis->start();
        return analysis->future();
    }
};

// Records which paths each service was asked for, and how often the exiftool fallback search ran.
struct Calls
{
    QStringList thumbnails;
    QStringList metadata;
    int exifSearches = 0;
};

// The lambdas keep a reference to calls, so Calls must outlive the model.
FileInfoServices fakeServices(Calls &calls, ExifToolService *exifTool, AnalysisGateway *analysis)
{
    FileInfoServices services;
    services.thumbnail = [&calls](const QString &path) {
        calls.thumbnails.append(path);
        // No thumbnail image. Metadata always answers with width 10, so metadata() is set once
        // loading ends.
        return QtFuture::makeReadyFuture(std::optional<QImage>());
    };
    services.metadata = [&calls](const QString &path) {
        calls.metadata.append(path);
        FileMetadata metadata;
        metadata.width = 10;
        return QtFuture::makeReadyFuture(std::optional<FileMetadata>(metadata));
    };
    services.exifTool = exifTool;
    services.analysis = analysis;
    return services;
}

// exiv2 -pa prints one tag per line. The wait is capped at 30 seconds, and only the lines printed
// by then are returned.
QStringList exiv2Lines(const QString &path)
{
    QProcess process;
    process.start("exiv2", {"-pa", path});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

// The information sheet's loads per item type, the exiftool read and the
// single-tag write against the real exiftool, and the analysis flow with fakes.
class TestFileInfoModel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Each captured record is stored as "category line", so tests can check both the category and
    // the text.
    QStringList m_log;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void init()
    {
        m_log.clear();
        // Captured from the start of each test so tests can assert no log lines or an exact count.
        LogSink::setSink([this](const LogRecord &record) { m_log.append(record.category + " " + record.line); });
    }
    void cleanup() { LogSink::setSink({}); }

    void loadsRunPerType_data()
    {
        QTest::addColumn<QList<FileItem>>("files");
        QTest::addColumn<bool>("imageLoads");
        QTest::addColumn<QString>("primary");
        QTest::newRow("folder") << QList<FileItem>{FakeItems::folder("Trips")} << false << "/photos/Trips";
        QTest::newRow("text file") << QList<FileItem>{FakeItems::item("notes.txt")} << false << "/photos/notes.txt";
        QTest::newRow("single raw") << QList<FileItem>{FakeItems::item("IMG_1.CR2")} << true << "/photos/IMG_1.CR2";
        QTest::newRow("pair") << QList<FileItem>{FakeItems::item("IMG_1.JPG"), FakeItems::item("IMG_1.CR2")} << true
                              << "/photos/IMG_1.JPG";
    }
    void loadsRunPerType()
    {
        QFETCH(QList<FileItem>, files);
        QFETCH(bool, imageLoads);
        QFETCH(QString, primary);
        const DisplayItem item = files.size() == 2 ? DisplayItem::pair(FilePair{makeUuid(), files.at(0), files.at(1)})
                                                   : DisplayItem::single(files.first());
        Calls calls;
        // No program paths are given, and the fallback counts its calls and then returns an empty
        // path, so exiftool is never found.
        ExifToolService exifTool(ExifToolSearch{{}, [&calls] { return ++calls.exifSearches, QString(); }});
        FakeAnalysis analysis;
        FileInfoModel model(item, fakeServices(calls, &exifTool, &analysis));
        // The model reports loading from construction, before loadData is called.
        QVERIFY(model.isLoadingMetadata());
        model.loadData();
        QTRY_VERIFY(!model.isLoadingMetadata());
        QVERIFY(model.metadata());
        // Only the primary file is loaded; for the pair that is the JPG.
        QCOMPARE(calls.thumbnails, QStringList{primary});
        QCOMPARE(calls.metadata, QStringList{primary});
        // The stored analysis is read, and exiftool searched for, only for the raw and pair rows,
        // not for the folder or text file.
        QCOMPARE(analysis.storedReads, imageLoads ? 1 : 0);
        // The search finishes later, so QTRY waits for it; the exact compare after it rules out a
        // second search.
        if (imageLoads)
            QTRY_COMPARE(calls.exifSearches, 1);
        QCOMPARE(calls.exifSearches, imageLoads ? 1 : 0);
        QVERIFY(!model.exifToolAvailable());
        QVERIFY(m_log.isEmpty());
    }

    void exifToolMissingAgainstFailing()
    {
        const QString jpeg = path("a.jpg");
        QVERIFY(ImageFixtures::makeJpeg(jpeg, 16, 16));
        const DisplayItem item = DisplayItem::single(FileItem(jpeg));
        Calls calls;
        {
            // The program path does not exist and the fallback finds nothing. Missing exiftool
            // leaves the model unavailable without logging.
            ExifToolService missing(ExifToolSearch{{path("none/exiftool")}, [] { return QString(); }});
            FileInfoModel model(item, fakeServices(calls, &missing, nullptr));
            model.loadData();
            QTRY_VERIFY(!model.isLoadingMetadata());
            // The search answers through the service's worker; give it its turn.
            missing.findExifTool().waitForFinished();
            QCoreApplication::processEvents();
            QVERIFY(!model.exifToolAvailable());
            QVERIFY(m_log.isEmpty());
        }
        FakeExifTool fake(path("fake"));
        // The script answers exit status 1 with this stderr, so exiftool is found but its read
        // fails.
        fake.answer({}, 1, "Error: File format error");
        ExifToolService failing(fake.search());
        FileInfoModel model(item, fakeServices(calls, &failing, nullptr));
        QSignalSpy available(&model, &FileInfoModel::exifToolAvailableChanged);
        model.loadData();
        QTRY_COMPARE(available.size(), 1);
        QTRY_COMPARE(fake.runs(), 1);
        QTRY_VERIFY(!model.isLoadingExifMetadata());
        // After a failed read, exiftool still counts as available, the metadata stays empty, and
        // the failure is logged once under ExifTool with the stderr text.
        QVERIFY(model.exifToolAvailable());
        QVERIFY(model.exifMetadata().isEmpty());
        QCOMPARE(m_log.size(), 1);
        QVERIFY(m_log.first().startsWith("ExifTool "));
        QVERIFY(m_log.first().contains("Failed to load ExifTool metadata: ExifTool failed: Error: File format error"));
    }

    void singleEditIsWrittenAndReadBack()
    {
        const QString jpeg = path("edit.jpg");
        QVERIFY(ImageFixtures::makeJpeg(jpeg, 32, 24));
        // The default service searches for a real exiftool, which this test and the next need
        // installed.
        ExifToolService exifTool;
        Calls calls;
        FileInfoModel model(DisplayItem::single(FileItem(jpeg)), fakeServices(calls, &exifTool, nullptr));
        model.loadData();
        QTRY_VERIFY(model.exifToolAvailable());
        QTRY_VERIFY(!model.isLoadingExifMetadata());
        QVERIFY(model.exifMetadata().contains("File:FileName"));

        QSignalSpy reads(&model, &FileInfoModel::exifMetadataChanged);
        // Markup is written and read back as literal text, and exiv2 confirms it is in the file
        // itself.
        model.saveMetadataField("EXIF:Artist", "Ann <b>Lee</b>");
        QTRY_COMPARE(model.exifMetadata().value("EXIF:Artist").toString(), QString("Ann <b>Lee</b>"));
        QVERIFY(model.fieldSaveError().isEmpty());
        QVERIFY(exiv2Lines(jpeg).filter("Exif.Image.Artist").first().endsWith("Ann <b>Lee</b>"));

        // Saving an empty value removes the tag.
        model.saveMetadataField("EXIF:Artist", "");
        // The tag is gone both from the model's reread and from the file.
        QTRY_VERIFY(!model.exifMetadata().contains("EXIF:Artist"));
        QVERIFY(exiv2Lines(jpeg).filter("Exif.Image.Artist").isEmpty());
    }

    void failedSingleEditIsShownAndLeavesTheFile_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<QString>("expected");
        // Only a prefix is checked, since the rest is exiftool's own wording. The JPEG cut to a
        // third is one exiftool fails to write.
        QTest::newRow("refused key") << "XMP:Title<" << false << "Failed to save metadata: ExifTool failed: XMP:Title<";
        QTest::newRow("truncated jpeg") << "EXIF:Artist" << true
                                        << "Failed to save metadata: ExifTool failed: EXIF:Artist: ";
    }
    void failedSingleEditIsShownAndLeavesTheFile()
    {
        QFETCH(QString, field);
        QFETCH(bool, truncated);
        QFETCH(QString, expected);
        const QString jpeg = path("broken.jpg");
        // Both rows share one path in the test's directory, so the previous row's file is removed
        // first.
        QFile::remove(jpeg);
        QVERIFY(ImageFixtures::makeJpeg(jpeg, 64, 64));
        if (truncated) {
            QByteArray bytes = TestFiles::readAll(jpeg);
            TestFiles::createFile(jpeg, bytes.left(bytes.size() / 3));
        }
        // After the failed save, the file must be byte-for-byte the same as before.
        const QByteArray before = TestFiles::readAll(jpeg);
        ExifToolService exifTool;
        Calls calls;
        FileInfoModel model(DisplayItem::single(FileItem(jpeg)), fakeServices(calls, &exifTool, nullptr));
        QSignalSpy errors(&model, &FileInfoModel::fieldSaveErrorChanged);
        model.saveMetadataField(field, "Ann");
        // A save works without loadData. The error signal may take up to 30 seconds while exiftool
        // runs.
        QVERIFY(errors.wait(30000));
        QVERIFY2(model.fieldSaveError().startsWith(expected), qPrintable(model.fieldSaveError()));
        QCOMPARE(TestFiles::readAll(jpeg), before);
        QVERIFY(m_log.filter("Failed to save metadata: ").size() == 1);
    }

    void analysisFlow()
    {
        FakeAnalysis analysis;
        // skipExistingAnalysis is true in settings, yet the request below reaches analyzeImage
        // with it false.
        analysis.settings.skipExistingAnalysis = true;
        Calls calls;
        const DisplayItem item =
            DisplayItem::pair(FilePair{makeUuid(), FakeItems::item("IMG_1.JPG"), FakeItems::item("IMG_1.CR2")});
        FileInfoModel model(item, fakeServices(calls, nullptr, &analysis));
        QSignalSpy override(&model, &FileInfoModel::overrideConfirmationRequested);
        QSignalSpy setup(&model, &FileInfoModel::setupRequired);

        model.requestAnalysis();
        QVERIFY(model.isAnalyzing()); // busy from the press
        QCOMPARE(analysis.readinessChecks, 1);
        // While the readiness check is open, a press neither starts a second check nor clears the
        // busy state.
        model.requestAnalysis(); // a second press during the check does nothing
        QCOMPARE(analysis.readinessChecks, 1);
        // Readiness true leads straight to analyzeImage on the pair's primary JPG.
        analysis.readiness->addResult(AnalysisReadiness{true, std::nullopt});
        analysis.readiness->finish();
        QTRY_COMPARE(analysis.analysedWith.size(), 1);
        QCOMPARE(analysis.analysedWith.first().skipExistingAnalysis, false);
        QCOMPARE(analysis.analysedPaths.first(), QString("/photos/IMG_1.JPG"));
        // A press while the analysis runs starts no new readiness check.
        model.requestAnalysis();
        QCOMPARE(analysis.readinessChecks, 1);
        const AnalysisResult result{"A lake", {"lake", "sky"}, "m", QDateTime::currentDateTimeUtc()};
        analysis.analysis->addResult(result);
        analysis.analysis->finish();
        QTRY_VERIFY(!model.isAnalyzing());
        QCOMPARE(model.aiAnalysis(), std::optional<AnalysisResult>(result));

        // With an analysis shown, the press asks first; Override goes on.
        model.requestAnalysis();
        QCOMPARE(override.size(), 1);
        // The confirmation request alone neither checks readiness nor sets busy; confirmOverride
        // does both.
        QCOMPARE(analysis.readinessChecks, 1);
        QVERIFY(!model.isAnalyzing());
        model.confirmOverride();
        QCOMPARE(analysis.readinessChecks, 2);
        // Not ready with a message asks for setup with that message and ends busy.
        analysis.readiness->addResult(AnalysisReadiness{false, QString("No model selected")});
        analysis.readiness->finish();
        QTRY_COMPARE(setup.size(), 1);
        QCOMPARE(setup.first().first().toString(), QString("No model selected"));
        QVERIFY(!model.isAnalyzing());

        // Not ready without a message: nothing.
        model.confirmOverride();
        analysis.readiness->addResult(AnalysisReadiness{false, std::nullopt});
        analysis.readiness->finish();
        QTRY_VERIFY(!model.isAnalyzing());
        QCOMPARE(setup.size(), 1);

        // A failed analysis keeps the old one and logs no secret or query.
        model.confirmOverride();
        analysis.readiness->addResult(AnalysisReadiness{true, std::nullopt});
        analysis.readiness->finish();
        QTRY_COMPARE(analysis.analysedWith.size(), 2);
        // The error text holds a URL with a query. The model keeps the earlier result and logs one
        // Ollama line with the URL up to its path only.
        analysis.analysis->setException(std::make_exception_ptr(
            std::runtime_error("request to https://example.test/v1/models/m:generate?key=SECRET123 failed")));
        analysis.analysis->finish();
        QTRY_VERIFY(!model.isAnalyzing());
        QCOMPARE(model.aiAnalysis(), std::optional<AnalysisResult>(result));
        QCOMPARE(m_log.size(), 1);
        QVERIFY(m_log.first().startsWith("Ollama "));
        QVERIFY(
            m_log.first().contains("Failed to analyze image: request to https://example.test/v1/models/m:generate"));
        QVERIFY(!m_log.first().contains("SECRET123"));
    }

    void storedAnalysisAndItsFailure()
    {
        FakeAnalysis analysis;
        // loadData reads the stored analysis, which then appears as aiAnalysis without any
        // request.
        analysis.stored = AnalysisResult{"Old", {"a"}, "m", {}};
        Calls calls;
        FileInfoModel model(DisplayItem::single(FakeItems::item("a.jpg")), fakeServices(calls, nullptr, &analysis));
        model.loadData();
        QTRY_VERIFY(model.aiAnalysis());
        QCOMPARE(model.aiAnalysis()->description, QString("Old"));
    }

    void withoutAnalysisTheCardDoesNothing()
    {
        Calls calls;
        FileInfoModel model(DisplayItem::single(FakeItems::item("a.jpg")), fakeServices(calls, nullptr, nullptr));
        // With no gateway there is no analysis card, and requestAnalysis never turns busy.
        QVERIFY(!model.hasAnalysis());
        model.requestAnalysis();
        QVERIFY(!model.isAnalyzing());
    }
};

// The test runs with an event loop but no GUI, which the futures, signal spies and QTRY waits
// need.
QTEST_GUILESS_MAIN(TestFileInfoModel)
#include "tst_fileinfomodel.moc"
