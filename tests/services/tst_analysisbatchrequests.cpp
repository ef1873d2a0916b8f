// The requests a batch keeps open at the model server: how many at once, and
// what becomes of them when the batch is cancelled or its service goes away.

#include "support/AnalysisServiceTest.h"
#include "support/FakeVisionPeer.h"
#include "support/FutureWait.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include "platform/ServiceAddresses.h"
#include "services/AIAnalysisService.h"
#include "services/AnalysisErrors.h"
#include "services/ExifToolService.h"
#include "services/LLMProviderFactory.h"
#include "services/MarkdownService.h"
#include "services/MetadataService.h"
#include "services/OllamaAPIClient.h"
#include "services/OllamaProcessManager.h"
#include "services/OllamaService.h"
#include "utilities/CancellationToken.h"

#include <QSignalSpy>
#include <QtTest>

class AnalysisBatchRequestsTest : public AnalysisServiceTest
{
    Q_OBJECT
    QList<FileItem> images(const QString &prefix, int count)
    {
        QList<FileItem> files;
        for (int i = 0; i < count; ++i) {
            const QString path = m_folder + QStringLiteral("/%1%2.jpg").arg(prefix).arg(i);
            if (!ImageFixtures::makeJpeg(path, 640, 480))
                qFatal("fixture");
            files.append(FileItem(path));
        }
        return files;
    }

    QFuture<void> batch(const QList<FileItem> &files) { return m_service->analyzeBatch(files, settings(), {}, this); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        createPhotoFolder();
        buildServices();
        QVERIFY(waitFor(configureService()));
    }

    void cleanup() { destroyServices(); }

    // The three units of the window wait for the model together.
    void threeRequestsAreOpenAtOnce()
    {
        m_peer->setHolding(true);
        QFuture<void> run = batch(images(QStringLiteral("w"), 5));
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->openRequests(), 3, 20'000);
        m_peer->setHolding(false);
        m_peer->releaseAll();
        QVERIFY(waitFor(run));
        QCOMPARE(failureText(run), QString());
        QCOMPARE(m_peer->generateCount(), 5);
        QCOMPARE(m_peer->maxOpenRequests(), 3);
    }

    // Cancel ends the generations the server is working on: their connections
    // close, and the next batch's request is not queued behind them.
    void cancelClosesTheRequestsInFlight()
    {
        m_peer->setHolding(true);
        const QList<FileItem> files = images(QStringLiteral("c"), 6);
        QFuture<void> run = batch(files);
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->openRequests(), 3, 20'000);
        m_service->cancelAnalysis();
        QVERIFY(waitFor(run));
        QVERIFY(failureOf<AnalysisCancelledError>(run));
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->droppedRequests(), 3, 20'000);
        QCOMPARE(m_peer->openRequests(), 0);
        QCOMPARE(m_peer->generateCount(), 3);

        QFuture<void> next = batch(files.mid(0, 1));
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->openRequests(), 1, 20'000);
        m_peer->setHolding(false);
        m_peer->releaseAll();
        QVERIFY(waitFor(next));
        QCOMPARE(failureText(next), QString());
        QVERIFY(!QFile::exists(MarkdownService::sideFilePath(m_folder)) ||
                MarkdownService::loadFolderMetadataNow(m_folder).value->imageEntries.size() == 1);
    }

    // Destroying the service mid-batch (the application quitting) ends the
    // open requests and waits for every unit, so nothing calls back into it.
    void destroyingTheServiceEndsTheBatch()
    {
        m_peer->setHolding(true);
        QFuture<void> run = batch(images(QStringLiteral("d"), 6));
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->openRequests(), 3, 20'000);
        m_service.reset();
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->droppedRequests(), 3, 20'000);
        QVERIFY(waitFor(run));
        QVERIFY(failureOf<AnalysisCancelledError>(run));
        QVERIFY(!QFile::exists(MarkdownService::sideFilePath(m_folder)));
    }

    // A request cancelled before its image is encoded and sent never reaches
    // the server; one cancelled while open is closed.
    void cancelledGenerateRequest()
    {
        const QString path = images(QStringLiteral("g"), 1).first().path;
        OllamaAPIClient client(m_peer->baseURL());

        auto early = std::make_shared<CancellationToken>();
        early->cancel();
        QFuture<QString> never = client.generate(QStringLiteral("llava"), QStringLiteral("p"), path, early);
        QVERIFY(waitFor(never));
        QVERIFY(!failureText(never).isEmpty());

        m_peer->setHolding(true);
        auto token = std::make_shared<CancellationToken>();
        QFuture<QString> open = client.generate(QStringLiteral("llava"), QStringLiteral("p"), path, token);
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->openRequests(), 1, 20'000);
        token->cancel();
        QVERIFY(waitFor(open));
        QVERIFY(!failureText(open).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->droppedRequests(), 1, 20'000);
        QCOMPARE(m_peer->generateCount(), 1);
    }
};

QTEST_GUILESS_MAIN(AnalysisBatchRequestsTest)
#include "tst_analysisbatchrequests.moc"
