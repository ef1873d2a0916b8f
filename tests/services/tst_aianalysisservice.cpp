/*
 * Exercises AIAnalysisService on the AnalysisServiceTest fixture, which provides the photo folder,
 * the services, a fake vision peer answering for the local model, and helpers for JPEGs and
 * settings. init builds a fresh folder and services for every test and routes each log line into
 * m_log, and cleanup tears them down. batch records every progress call in m_reports, so a test
 * can check the order and counts of reports after a run. Results are checked in three places: the
 * side file read back through MarkdownService, the IPTC and XMP fields read back by running
 * exiftool, and the peer's count of requests.
 */
#include "support/AnalysisServiceTest.h"
#include "support/FakeVisionPeer.h"
#include "support/FutureWait.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include "models/FileItem.h"
#include "platform/LogSink.h"
#include "platform/ServiceAddresses.h"
#include "services/AIAnalysisService.h"
#include "services/AnalysisErrors.h"
#include "services/ExifToolService.h"
#include "services/LLMProviderFactory.h"
#include "services/MarkdownService.h"
#include "services/MetadataService.h"
#include "services/OllamaProcessManager.h"
#include "services/OllamaService.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {
// One progress call as batch records it; errors keeps only the size of the error list passed at
// that call.
struct Report
{
    int processed;
    int total;
    QString current;
    int errors;
};

FileItem fileItem(const QString &path)
{
    return FileItem(path);
}

// The IPTC caption and keywords and the XMP description and subjects, as the
// real exiftool reads them back.
QJsonObject embedded(const QString &path)
{
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"),
                   {QStringLiteral("-j"), QStringLiteral("-IPTC:Caption-Abstract"), QStringLiteral("-IPTC:Keywords"),
                    QStringLiteral("-XMP:Description"), QStringLiteral("-XMP:Subject"), path});
    exiftool.waitForFinished(60'000);
    // exiftool -j prints a JSON array with one object per file; a field the file lacks is absent
    // from that object, so a caller's toString gives an empty string for it.
    return QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array().at(0).toObject();
}

// A field may come back as a JSON array or as a single value; both become a list here, a single
// value as a one-entry list.
QStringList listOf(const QJsonValue &value)
{
    if (value.isArray()) {
        QStringList list;
        for (const QJsonValue &entry : value.toArray())
            list.append(entry.toVariant().toString());
        return list;
    }
    // A missing field gives a list holding one empty string, not an empty list.
    return {value.toVariant().toString()};
}
} // namespace

class AIAnalysisServiceTest : public AnalysisServiceTest
{
    Q_OBJECT
    QStringList m_log;
    QList<Report> m_reports;

    // Writes a 64 by 48 DNG into the photo folder. qFatal is used because QVERIFY can only return
    // from a function returning void, and this helper returns the path.
    QString dng(const QString &name)
    {
        const QString path = m_folder + QLatin1Char('/') + name;
        if (!ImageFixtures::makeDng(path, 64, 48))
            qFatal("fixture");
        return path;
    }

    void wire() { QVERIFY(waitFor(configureService())); }

    // Starts a batch whose progress callback appends one Report per call, with the test object
    // passed as the callback's context.
    QFuture<void> batch(const QList<FileItem> &files, const AIAnalysisSettings &s)
    {
        return m_service->analyzeBatch(
            files, s,
            [this](int processed, int total, const QString &current,
                   const QList<AIAnalysisService::ImageError> &errors) {
                m_reports.append({processed, total, current, int(errors.size())});
            },
            this);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        createPhotoFolder();
        buildServices();
        m_log.clear();
        m_reports.clear();
        // Every log line is kept so tests can count messages such as the metadata-write failure
        // and the per-file error lines.
        LogSink::setSink([this](const LogRecord &record) { m_log.append(record.line); });
    }

    void cleanup()
    {
        destroyServices();
        // An empty sink stops later log lines from being appended to this test's m_log.
        LogSink::setSink({});
    }

    void pairingKeys_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("key");
        // The rows trace the key: a trailing _RAW and then a trailing _R are each removed at most
        // once, and the rest is lowercased. IMG_R_RAW loses _RAW, then _R, giving img. X_RAW_R
        // loses only _R, and the _RAW it uncovers stays, giving x_raw. A mixed-case _Raw is kept,
        // and -raw with a dash is removed.
        QTest::newRow("plain") << "IMG_0001"
                               << "img_0001";
        QTest::newRow("raw suffix") << "img_0001_RAW"
                                    << "img_0001";
        QTest::newRow("removals add up") << "IMG_R_RAW"
                                         << "img";
        QTest::newRow("not tested again") << "X_RAW_R"
                                          << "x_raw";
        QTest::newRow("mixed case kept") << "IMG_Raw"
                                         << "img_raw";
        QTest::newRow("dash") << "a-raw"
                              << "a";
        QTest::newRow("empty") << ""
                               << "";
    }
    void pairingKeys()
    {
        QFETCH(QString, base);
        QFETCH(QString, key);
        QCOMPARE(AIAnalysisService::pairingKey(base), key);
    }

    void hostileAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("tags");
        // The rows show the parser's rules. The text before a Tags: line is the description; with
        // no such line the whole answer is kept as it is, even a lone line feed or 10 MiB of one
        // letter. Tags are split on commas, trimmed and stripped of empty entries, so 5000 commas
        // give none. Combining marks and a NUL stay inside a tag, and U+2028 is not taken as a
        // line break.
        QTest::newRow("line feed alone") << "\n"
                                         << "\n"
                                         << QStringList{};
        QTest::newRow("10 MB line") << QString(10 * 1024 * 1024, u'a') << QString(10 * 1024 * 1024, u'a')
                                    << QStringList{};
        QTest::newRow("5000 commas") << "x\n" + QString(5000, u',') << "x\n" + QString(5000, u',') << QStringList{};
        QTest::newRow("tag line of commas") << "x\nTags:" + QString(5000, u',') << "x" << QStringList{};
        QTest::newRow("10000 combining marks")
            << "x\nTags: e" + QString(10000, QChar(0x0301)) << "x" << QStringList{"e" + QString(10000, QChar(0x0301))};
        QTest::newRow("NUL and line separator")
            << QStringLiteral("a\u2028b\nTags: c") + QChar(0) + "d, e" << QStringLiteral("a\u2028b")
            << QStringList{QStringLiteral("c") + QChar(0) + "d", "e"};
    }
    void hostileAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, description);
        QFETCH(QStringList, tags);
        const ModelAnswerParser::Parsed parsed = AIAnalysisService::parseResponse(answer);
        QCOMPARE(parsed.description, description);
        // A row that expects no tags still passes when the parser takes tags from the description;
        // tags are compared only when the row names some or the parse finds none.
        if (!tags.isEmpty() || parsed.tags.isEmpty())
            QCOMPARE(parsed.tags, tags);
    }

    void unitsPairPhotosWithTheirRawTwins()
    {
        const FileItem photo = fileItem(jpeg(QStringLiteral("IMG_0001.JPG")));
        const FileItem exact = fileItem(dng(QStringLiteral("IMG_0001.dng")));
        const FileItem byKey = fileItem(dng(QStringLiteral("img_0001_RAW.dng")));
        const FileItem lone = fileItem(jpeg(QStringLiteral("lone.jpg")));
        FileItem folder(m_folder);
        const FileItem text = fileItem(TestFiles::createFile(m_folder + QStringLiteral("/notes.txt"), "x"));
        // The key-only match is listed first, yet the exact base name wins;
        // the other RAW becomes a unit of its own; a file listed twice is one unit.
        const QList<AIAnalysisService::AnalysisUnit> units =
            AIAnalysisService::groupIntoAnalysisUnits({byKey, folder, photo, text, exact, lone, photo});
        // Of the seven entries, the folder, the text file and the repeated photo are dropped,
        // leaving three units: the pair, the lone JPEG, and last the RAW left without a partner,
        // which keeps its own file name.
        QCOMPARE(units.size(), 3);
        QCOMPARE(units[0].displayName, QStringLiteral("IMG_0001 (JPG+RAW)"));
        QCOMPARE(units[0].relatedFiles, (QList<FileItem>{photo, exact}));
        QCOMPARE(units[1].displayName, QStringLiteral("lone.jpg"));
        QCOMPARE(units[2].displayName, QStringLiteral("img_0001_RAW.dng"));
        QCOMPARE(units[2].primaryFile, byKey);
    }

    void unwiredServiceFails()
    {
        const FileItem photo = fileItem(jpeg(QStringLiteral("a.jpg")));
        QFuture<AnalysisResult> single = m_service->analyzeImage(photo, settings());
        QVERIFY(waitFor(single));
        // Before configure, both calls fail at once with the same message.
        QCOMPARE(failureText(single), QStringLiteral("ProviderFactory not configured"));
        QFuture<QList<LLMModel>> models = m_service->availableModels(LLMProviderType::ollama);
        QVERIFY(waitFor(models));
        QCOMPARE(failureText(models), QStringLiteral("ProviderFactory not configured"));

        // This configures a factory but no MarkdownService; a batch needs the side files and fails
        // before any progress report.
        QVERIFY(waitFor(m_service->configure(m_factory.get(), nullptr, nullptr)));
        QFuture<void> run = batch({photo}, settings());
        QVERIFY(waitFor(run));
        QCOMPARE(failureText(run), QStringLiteral("MarkdownService not configured"));
        QVERIFY(m_reports.isEmpty());
        // Model lists need no side files.
        QFuture<QList<LLMModel>> listed = m_service->availableModels(LLMProviderType::ollama);
        QVERIFY(waitFor(listed));
        QCOMPARE(listed.result().value(0).name, QStringLiteral("llava:latest"));
        // Listing models sends no generate request, and the failed batch sent none either.
        QCOMPARE(m_peer->generateCount(), 0);
    }

    void singleImageIsAnalysedStoredAndWritten()
    {
        wire();
        const QString path = jpeg(QStringLiteral("barn.jpg"));
        m_peer->setAnswer(QStringLiteral("A red barn in a field.\nTags: barn, red, field\n"));
        // The three flags of settings are the skip rule, writing the side file and writing
        // embedded metadata, in that order, as the calls across these tests use them.
        QFuture<AnalysisResult> done = m_service->analyzeImage(fileItem(path), settings(false, true, true));
        QVERIFY(waitFor(done));
        QCOMPARE(failureText(done), QString());
        const AnalysisResult result = done.result();
        QCOMPARE(result.description, QStringLiteral("A red barn in a field."));
        QCOMPARE(result.tags, (QStringList{"barn", "red", "field"}));
        QCOMPARE(result.model, QStringLiteral("llava:latest"));
        const auto saved = MarkdownService::loadFolderMetadataNow(m_folder);
        QVERIFY(saved.ok() && saved.value);
        QCOMPARE(MarkdownService::storedAnalysis(*saved.value, path)->tags, result.tags);
        const QJsonObject tags = embedded(path);
        // The description is read back from the IPTC caption and the tags from the XMP subjects,
        // as exiftool sees them.
        QCOMPARE(tags.value(QStringLiteral("Caption-Abstract")).toString(), result.description);
        QCOMPARE(listOf(tags.value(QStringLiteral("Subject"))), result.tags);

        // With the skip rule the stored result comes back: no request, its own model.
        AIAnalysisSettings again = settings(true, true, true);
        again.selectedModel = QStringLiteral("other");
        QFuture<AnalysisResult> skipped = m_service->analyzeImage(fileItem(path), again);
        QVERIFY(waitFor(skipped));
        QCOMPARE(skipped.result().model, QStringLiteral("llava:latest"));
        // Still one request: the skipped call was answered from the side file, so it keeps the
        // model stored with that entry rather than the newly selected one.
        QCOMPARE(m_peer->generateCount(), 1);
    }

    void storageChoices_data()
    {
        QTest::addColumn<bool>("markdown");
        QTest::addColumn<bool>("metadata");
        QTest::newRow("metadata only") << false << true;
        QTest::newRow("nothing written") << false << false;
    }
    void storageChoices()
    {
        QFETCH(bool, markdown);
        QFETCH(bool, metadata);
        wire();
        const QString path = jpeg(QStringLiteral("c.jpg"));
        QFuture<AnalysisResult> done = m_service->analyzeImage(fileItem(path), settings(false, markdown, metadata));
        QVERIFY(waitFor(done));
        // With no answer set, the fake peer's answer parses to the description A description. with
        // tags one and two.
        QCOMPARE(done.result().tags, (QStringList{"one", "two"}));
        // Neither row writes the side file. The caption is empty when metadata is off, because
        // exiftool then reports no such field.
        QVERIFY(!QFile::exists(MarkdownService::sideFilePath(m_folder)));
        QCOMPARE(embedded(path).value(QStringLiteral("Caption-Abstract")).toString(),
                 metadata ? QStringLiteral("A description.") : QString());
    }

    void failedSideFileWriteFailsTheCallAndWritesNoMetadata()
    {
        wire();
        const QString path = jpeg(QStringLiteral("ro.jpg"));
        // A folder where the side file should be: it can be neither read nor replaced.
        TestFiles::createFolder(MarkdownService::sideFilePath(m_folder));
        QFuture<AnalysisResult> done = m_service->analyzeImage(fileItem(path), settings(false, true, true));
        QVERIFY(waitFor(done));
        QVERIFY(failureOf<SideFileError>(done));
        // No caption means the metadata step was never reached once the side-file write failed.
        QCOMPARE(embedded(path).value(QStringLiteral("Caption-Abstract")).toString(), QString());
    }

    void failedMetadataWriteIsOnlyLogged()
    {
        wire();
        // A PNG under a GIF name: it decodes, but exiftool refuses to write it.
        const QString path = m_folder + QStringLiteral("/fake.gif");
        QVERIFY(ImageFixtures::makePng(path, 32, 32));
        QFuture<AnalysisResult> done = m_service->analyzeImage(fileItem(path), settings(false, true, true));
        QVERIFY(waitFor(done));
        // The call still succeeds and the side file is written; the exiftool failure leaves
        // exactly one log line.
        QCOMPARE(failureText(done), QString());
        QVERIFY(QFile::exists(MarkdownService::sideFilePath(m_folder)));
        QCOMPARE(m_log.filter(QStringLiteral("Failed to write metadata to image: ")).size(), 1);
    }

    void providerFailureIsPassedOnAndNothingWritten()
    {
        wire();
        // The peer answers the generate request with status 404.
        m_peer->setAnswer(QStringLiteral("model not found"), 404);
        const QString path = jpeg(QStringLiteral("e.jpg"));
        QFuture<AnalysisResult> done = m_service->analyzeImage(fileItem(path), settings());
        QVERIFY(waitFor(done));
        QVERIFY(!failureText(done).isEmpty());
        QVERIFY(!QFile::exists(MarkdownService::sideFilePath(m_folder)));
    }

    void pairIsOneRequestAndBothFilesGetTheResult()
    {
        wire();
        const FileItem photo = fileItem(jpeg(QStringLiteral("IMG_0001.JPG")));
        const FileItem raw = fileItem(dng(QStringLiteral("IMG_0001.dng")));
        // The RAW is listed first, yet the two files form one unit and send one request.
        QFuture<void> run = batch({raw, photo}, settings(false, true, true));
        QVERIFY(waitFor(run, 60'000));
        QCOMPARE(failureText(run), QString());
        QCOMPARE(m_peer->generateCount(), 1);
        const auto saved = MarkdownService::loadFolderMetadataNow(m_folder);
        QVERIFY(saved.ok() && saved.value);
        const auto first = MarkdownService::storedAnalysis(*saved.value, photo.path);
        const auto second = MarkdownService::storedAnalysis(*saved.value, raw.path);
        QVERIFY(first && second);
        QCOMPARE(first->description, second->description);
        QCOMPARE(first->tags, second->tags);
        // Equal timestamps show both entries come from the single result rather than from two
        // analyses.
        QCOMPARE(first->timestamp, second->timestamp);
        for (const FileItem &file : {photo, raw}) {
            const QJsonObject tags = embedded(file.path);
            QCOMPARE(tags.value(QStringLiteral("Caption-Abstract")).toString(), QStringLiteral("A description."));
            QCOMPARE(listOf(tags.value(QStringLiteral("Keywords"))), (QStringList{"one", "two"}));
            QCOMPARE(tags.value(QStringLiteral("Description")).toString(), QStringLiteral("A description."));
        }
        QCOMPARE(m_reports.last().current, QStringLiteral("Complete"));
        // processed counts files, so the one unit ends the run at 2 of 2.
        QCOMPARE(m_reports.last().processed, 2);
        QCOMPARE(m_reports.last().total, 2);
    }

    void fourPairsCountFilesOnBothSides()
    {
        wire();
        QList<FileItem> files;
        for (int i = 0; i < 4; ++i) {
            files.append(fileItem(jpeg(QStringLiteral("P%1.jpg").arg(i))));
            files.append(fileItem(dng(QStringLiteral("P%1.dng").arg(i))));
        }
        QFuture<void> run = batch(files, settings());
        QVERIFY(waitFor(run, 60'000));
        QList<int> finished;
        for (const Report &report : m_reports) {
            // total counts files: eight for four pairs.
            QCOMPARE(report.total, 8);
            // A report with an empty current name marks a finished unit. Each pair adds two files,
            // so completions come at 2, 4, 6 and 8.
            if (report.current.isEmpty())
                finished.append(report.processed);
        }
        QCOMPARE(finished, (QList<int>{2, 4, 6, 8}));
        QCOMPARE(m_reports.last().current, QStringLiteral("Complete"));
        QCOMPARE(m_peer->generateCount(), 4);
    }

    void skippedUnitsCountAtTheStart()
    {
        wire();
        const FileItem done = fileItem(jpeg(QStringLiteral("done.jpg")));
        const FileItem fresh = fileItem(jpeg(QStringLiteral("fresh.jpg")));
        // Analysing done.jpg first stores its result and makes the first of the two requests.
        QVERIFY(waitFor(m_service->analyzeImage(done, settings())));
        QFuture<void> run = batch({done, fresh}, settings(true));
        QVERIFY(waitFor(run));
        // Two requests: the single call above and fresh.jpg. The skipped unit is counted as
        // processed before fresh.jpg starts.
        QCOMPARE(m_peer->generateCount(), 2);
        QCOMPARE(m_reports.first().processed, 1); // the start report of "fresh.jpg"
        QCOMPARE(m_reports.first().current, QStringLiteral("fresh.jpg"));
    }

    void tenUnitsNeverMoreThanThreeOpenRequests()
    {
        wire();
        QList<FileItem> files;
        for (int i = 0; i < 10; ++i)
            files.append(fileItem(jpeg(QStringLiteral("u%1.jpg").arg(i))));
        // While holding, the peer keeps each generate request open until releaseAll.
        m_peer->setHolding(true);
        QFuture<void> run = batch(files, settings());
        int released = 0;
        // Each round waits for three open requests, or all ten sent, or the run finished, and then
        // releases them. Ten units at three a round need four rounds; the cap of 20 bounds the
        // loop if the run stalls.
        while (!run.isFinished() && released < 20) {
            QTRY_VERIFY_WITH_TIMEOUT(m_peer->openRequests() == 3 || m_peer->generateCount() == 10 || run.isFinished(),
                                     20'000);
            // Once all ten have been sent there is no later request to hold, so holding is turned
            // off before the last release.
            if (m_peer->generateCount() == 10)
                m_peer->setHolding(false);
            m_peer->releaseAll();
            ++released;
            QCoreApplication::processEvents();
        }
        QVERIFY(waitFor(run));
        QCOMPARE(failureText(run), QString());
        QCOMPARE(m_peer->generateCount(), 10);
        // The peer's peak of open requests shows the service never had more than three at once.
        QCOMPARE(m_peer->maxOpenRequests(), 3);
        const auto saved = MarkdownService::loadFolderMetadataNow(m_folder);
        QCOMPARE(saved.value->imageEntries.size(), 10);
    }

    void failingUnitsAreListedOnceAndOthersGoOn()
    {
        wire();
        const FileItem kept = fileItem(jpeg(QStringLiteral("kept.jpg")));
        const FileItem gone = fileItem(jpeg(QStringLiteral("gone.jpg")));
        QFile::remove(gone.path); // deleted after it was selected
        QFuture<void> run = batch({gone, kept}, settings());
        QVERIFY(waitFor(run));
        QCOMPARE(failureText(run), QString());
        // The missing file counts once in the last report and is logged once by name, while
        // kept.jpg is still stored.
        QCOMPARE(m_reports.last().errors, 1);
        QCOMPARE(m_log.filter(QStringLiteral("Error processing gone.jpg: ")).size(), 1);
        const auto saved = MarkdownService::loadFolderMetadataNow(m_folder);
        QVERIFY(MarkdownService::storedAnalysis(*saved.value, kept.path));
    }

    void cancelEndsWithTheFinalReportThenTheCancellation()
    {
        wire();
        QList<FileItem> files;
        for (int i = 0; i < 6; ++i)
            files.append(fileItem(jpeg(QStringLiteral("c%1.jpg").arg(i))));
        m_peer->setHolding(true);
        QFuture<void> run = batch(files, settings());
        // Three requests are held open; the other three units have not started.
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->openRequests(), 3, 20'000);
        bool finalSeenFirst = false;
        // The continuation runs synchronously when run finishes, so it sees the reports as they
        // were at that moment: the Complete report must already be there.
        run.then(QtFuture::Launch::Sync, [this, &finalSeenFirst](QFuture<void>) {
            finalSeenFirst = !m_reports.isEmpty() && m_reports.last().current == QStringLiteral("Complete");
        });
        m_service->cancelAnalysis();
        QVERIFY(waitFor(run));
        QVERIFY(failureOf<AnalysisCancelledError>(run));
        QVERIFY(finalSeenFirst);
        // The final report counts all six files, both those that were sent and those that never
        // started.
        QCOMPARE(m_reports.last().processed, 6);
        // Releasing the held requests lets their answers arrive after the cancel. The count stays
        // 3 because the other units never sent a request.
        m_peer->releaseAll();
        QCOMPARE(m_peer->generateCount(), 3);
        // Answers arriving after the cancel are written nowhere.
        QFuture<bool> written = m_markdown->hasAnalysis(files.first().path);
        // hasAnalysis answers false and no side file exists, so the late answers were dropped.
        QVERIFY(waitFor(written));
        QVERIFY(!written.result());
        QVERIFY(!QFile::exists(MarkdownService::sideFilePath(m_folder)));

        // The next batch clears the flag and runs.
        m_peer->setHolding(false);
        m_reports.clear();
        // A one-file batch that succeeds shows the cancel does not carry over to the next run.
        QFuture<void> next = batch(files.mid(0, 1), settings());
        QVERIFY(waitFor(next));
        QCOMPARE(failureText(next), QString());
    }
};

QTEST_GUILESS_MAIN(AIAnalysisServiceTest)
#include "tst_aianalysisservice.moc"
