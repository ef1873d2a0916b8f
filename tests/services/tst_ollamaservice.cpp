/*
 * Tests OllamaService and OllamaProvider against a FakeHttpPeer that plays the server at the
 * address makeService sets, with FakeOllama scripts as the local programs. init gives every test a
 * temporary folder, a fresh peer and a PATH holding only an empty folder, so program discovery
 * sees only what the test writes. cleanup destroys the service before the manager it was built on.
 * The tests cover program discovery and version reading, waiting for, starting and stopping the
 * server, model list mapping, pulls and deletes, how the analysis cache is trimmed, and the
 * provider's analysis, caching, failures and cancellation.
 */
#include "platform/ServiceAddresses.h"
#include "services/OllamaAPIError.h"
#include "services/OllamaError.h"
#include "services/OllamaProcessManager.h"
#include "services/OllamaService.h"
#include "services/providers/OllamaProvider.h"
#include "support/FakeHttpPeer.h"
#include "support/FakeOllama.h"
#include "support/FutureWait.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Answer = FakeHttpPeer::Answer;
using FakeOllama::Variant;

namespace QTest {
// Lets QCOMPARE print both InstallationStatus values on a mismatch; QTest frees the returned
// string with delete[], hence qstrdup.
template <> inline char *toString(const InstallationStatus &status)
{
    return qstrdup(
        QStringLiteral("%1 %2 %3").arg(status.displayText(), status.path, status.version).toUtf8().constData());
}
} // namespace QTest

namespace {
// Two models. The first has fractional seconds, a +02:00 offset and a family. The second has whole
// seconds and no details. At UTC, 12:34:56.789123456+02:00 is 10:34:56.789, the value
// listModelsMapsTheServerList expects.
const QByteArray kTags = R"({"models":[
    {"name":"LLaVA:13b","modified_at":"2024-05-01T12:34:56.789123456+02:00","size":8000000000,"digest":"a",
     "details":{"family":"llama"}},
    {"name":"llama3:8b","modified_at":"2024-05-01T12:34:56Z","size":4000000000,"digest":"b"}]})";

// A compact, finished /api/generate body whose response field is text.
QByteArray generated(const QString &text)
{
    QJsonObject object{{"model", "m"}, {"created_at", "2024-01-01T00:00:00Z"}, {"response", text}, {"done", true}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
} // namespace

class OllamaServiceTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeHttpPeer> m_peer;
    std::unique_ptr<OllamaProcessManager> m_manager;
    std::unique_ptr<OllamaService> m_service;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // A service whose client speaks to the test's peer.
    void makeService()
    {
        // The address is set first, then a new manager and a service bound to that manager are
        // built.
        ServiceAddresses::setAddress(ServiceAddresses::ollamaKey, m_peer->baseURL().toString());
        m_manager = std::make_unique<OllamaProcessManager>();
        m_service = std::make_unique<OllamaService>(m_manager.get());
    }

    // Bounded at 30 s; a timeout becomes failed("timeout"), so the comparison fails with readable
    // text instead of hanging.
    InstallationStatus installation()
    {
        QFuture<InstallationStatus> status = m_service->checkInstallation();
        return waitFor(status, 30'000) ? status.result() : InstallationStatus::failed(QStringLiteral("timeout"));
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_peer = std::make_unique<FakeHttpPeer>();
        // The search path holds only an empty folder unless a test adds one.
        QDir(m_dir->path()).mkdir(QStringLiteral("path"));
        // Replaces the search path for the whole test, so no ollama installed on the machine can
        // be found.
        qputenv("PATH", QFile::encodeName(path(QStringLiteral("path"))));
        makeService();
    }
    // The service holds a pointer to the manager, so it is destroyed first.
    void cleanup()
    {
        m_service.reset();
        m_manager.reset();
    }

    // Five places in a fixed order: the per-user data install, ~/.local/bin, /usr/local/bin,
    // /usr/bin and ~/.ollama/bin.
    void defaultPlacesFollowTheLinuxLayout()
    {
        const QStringList paths = m_service->standardPaths();
        QCOMPARE(paths.size(), 5);
        QVERIFY(paths[0].endsWith(QStringLiteral("/Quorvela/ollama/bin/ollama")));
        QVERIFY(paths[0].startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
        QCOMPARE(paths[1], QDir::homePath() + QStringLiteral("/.local/bin/ollama"));
        QCOMPARE(paths.mid(2, 2), (QStringList{"/usr/local/bin/ollama", "/usr/bin/ollama"}));
        QCOMPARE(paths[4], QDir::homePath() + QStringLiteral("/.ollama/bin/ollama"));
    }

    // The dangling link and the missing path are skipped, and the first working program wins over
    // b's, which would report another version.
    void findsTheFirstProgram()
    {
        QDir(m_dir->path()).mkpath(QStringLiteral("a"));
        QDir(m_dir->path()).mkpath(QStringLiteral("b"));
        const QString first = FakeOllama::write(path(QStringLiteral("a/ollama")));
        FakeOllama::write(path(QStringLiteral("b/ollama")), Variant::versionPlain);
        QFile::link(path(QStringLiteral("gone")), path(QStringLiteral("dangling")));
        m_service->setStandardPaths({path(QStringLiteral("dangling")), path(QStringLiteral("missing")), first,
                                     path(QStringLiteral("b/ollama"))});
        QCOMPARE(installation(), InstallationStatus::installed(first, QStringLiteral("0.5.7")));
    }

    // normal reports 0.5.7 through "ollama version is", versionPlain reports the first line as
    // printed, no output gives an empty version, and output that is not UTF-8 gives "unknown".
    void versions_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("version");
        QTest::newRow("is 0.5.7") << int(Variant::normal) << QStringLiteral("0.5.7");
        QTest::newRow("first line") << int(Variant::versionPlain) << QStringLiteral("0.6.0");
        QTest::newRow("nothing printed") << int(Variant::versionEmpty) << QString();
        QTest::newRow("not UTF-8") << int(Variant::versionBinary) << QStringLiteral("unknown");
    }
    void versions()
    {
        QFETCH(int, variant);
        QFETCH(QString, version);
        const QString program = FakeOllama::write(path(QStringLiteral("ollama")), Variant(variant));
        m_service->setStandardPaths({program});
        QCOMPARE(installation(), InstallationStatus::installed(program, version));
    }

    // A folder found at a listed place counts as installed with version "unknown". When no listed
    // place exists, a program written into the search-path folder is found through PATH.
    void directoryAndSearchPath()
    {
        // A directory counts as found; it cannot answer "--version".
        QDir(m_dir->path()).mkpath(QStringLiteral("dir/ollama"));
        m_service->setStandardPaths({path(QStringLiteral("dir/ollama"))});
        QCOMPARE(installation(),
                 InstallationStatus::installed(path(QStringLiteral("dir/ollama")), QStringLiteral("unknown")));

        m_service->setStandardPaths({path(QStringLiteral("missing"))});
        QCOMPARE(installation(), InstallationStatus::notInstalled());
        const QString onPath = FakeOllama::write(path(QStringLiteral("path/ollama")));
        QCOMPARE(installation(), InstallationStatus::installed(onPath, QStringLiteral("0.5.7")));
    }

    // A program that never finishes --version is given up on, and it still counts as installed
    // with "unknown" within installation's 30 s.
    void hangingVersionIsBounded()
    {
        const QString program = FakeOllama::write(path(QStringLiteral("ollama")), Variant::versionHangs);
        m_service->setStandardPaths({program});
        QCOMPARE(installation(), InstallationStatus::installed(program, QStringLiteral("unknown")));
    }

    // With 0 tests, waitForServer fails without sending a request. With 30 allowed, three 503
    // answers and then a 200 make it succeed after exactly 4 requests.
    void waitForServerCountsItsTests()
    {
        QFuture<void> none = m_service->waitForServer(0);
        QVERIFY(waitFor(none));
        QCOMPARE(failureText(none), QStringLiteral("Ollama server is not running. Please start it from the settings."));
        QCOMPARE(m_peer->count("/api/tags"), 0);

        for (int i = 0; i < 3; ++i)
            m_peer->script("/api/tags", Answer::json(503, "{}"));
        m_peer->script("/api/tags", Answer::json(200, kTags));
        QFuture<void> waited = m_service->waitForServer(30);
        QVERIFY(waitFor(waited));
        QCOMPARE(failureText(waited), QString());
        QCOMPARE(m_peer->count("/api/tags"), 4);
    }

    // Without a program, startServer fails with notInstalled and leaves the manager's status
    // untouched.
    void startServerNotInstalled()
    {
        m_service->setStandardPaths({path(QStringLiteral("missing"))});
        QFuture<void> started = m_service->startServer();
        QVERIFY(waitFor(started));
        QCOMPARE(failureOf<OllamaError>(started)->kind(), OllamaError::Kind::notInstalled);
        QCOMPARE(m_manager->status(), ProcessStatus());
        QVERIFY(!m_service->serverIsOurs());
    }

    // The manager's launch error reaches the future unchanged, and the manager keeps the matching
    // failed status.
    void startServerPassesOnALaunchFailure()
    {
        // A directory named ollama is "installed" but cannot be launched.
        QDir(m_dir->path()).mkpath(QStringLiteral("dir/ollama"));
        m_service->setStandardPaths({path(QStringLiteral("dir/ollama"))});
        QFuture<void> started = m_service->startServer();
        QVERIFY(waitFor(started));
        const std::optional<ProcessLaunchError> error = failureOf<ProcessLaunchError>(started);
        QVERIFY(error.has_value());
        QCOMPARE(m_manager->status(),
                 ProcessStatus::failed(QStringLiteral("Failed to start Ollama: ") + error->errorDescription()));
        QVERIFY(!m_service->serverIsOurs());
    }

    // A server that already answers is used as it is: nothing is launched, it is not counted as
    // ours, and stopServer leaves it alone.
    void externalServerIsUsedAsItIs()
    {
        m_peer->script("/api/tags", Answer::json(200, kTags));
        const QString program = FakeOllama::write(path(QStringLiteral("ollama")));
        m_service->setStandardPaths({program});
        QFuture<void> started = m_service->startServer();
        QVERIFY(waitFor(started));
        QCOMPARE(failureText(started), QString());
        QCOMPARE(FakeOllama::startCount(program), 0);
        QVERIFY(!m_service->serverIsOurs());
        // Stop leaves a server we did not start alone.
        QFuture<void> stopped = m_service->stopServer();
        QVERIFY(waitFor(stopped));
        QCOMPARE(m_manager->status().kind, ProcessStatus::Kind::stopped);
    }

    // The handler answers 503 until the fake program has recorded a start, so startServer has to
    // launch it and then wait for it.
    void startServerSpawnsAndWaits()
    {
        const QString program = FakeOllama::write(path(QStringLiteral("ollama")));
        m_service->setStandardPaths({program});
        // The peer plays the server: it answers once the program has started.
        m_peer->setHandler([program](const FakeHttpPeer::Request &) {
            return FakeOllama::startCount(program) > 0 ? Answer::json(200, kTags) : Answer::json(503, "{}");
        });
        QFuture<void> started = m_service->startServer();
        QVERIFY(waitFor(started));
        QCOMPARE(failureText(started), QString());
        QCOMPARE(FakeOllama::startCount(program), 1);
        QVERIFY(m_service->serverIsOurs());
        // The child is told the peer's port, taken from the address makeService set.
        QCOMPARE(FakeOllama::recordedHost(program), QStringLiteral("127.0.0.1:%1").arg(m_peer->port()));
        QFuture<void> stopped = m_service->stopServer();
        QVERIFY(waitFor(stopped));
        // serverIsOurs is polled because it only clears once the child has ended.
        QTRY_VERIFY(!m_service->serverIsOurs());
    }

    // id and name are both the server's model name, and size and family pass through unchanged.
    void listModelsMapsTheServerList()
    {
        m_peer->script("/api/tags", Answer::json(200, kTags));
        const QDateTime before = QDateTime::currentDateTime();
        QFuture<QList<OllamaModel>> models = m_service->listModels();
        QVERIFY(waitFor(models));
        const QList<OllamaModel> list = models.result();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].id, QStringLiteral("LLaVA:13b"));
        QCOMPARE(list[0].name, QStringLiteral("LLaVA:13b"));
        QCOMPARE(list[0].size, 8000000000LL);
        QCOMPARE(list[0].modifiedAt, QDateTime(QDate(2024, 5, 1), QTime(10, 34, 56, 789), Qt::UTC));
        QCOMPARE(list[0].family, QStringLiteral("llama"));
        // Without fractional seconds the date is "now".
        QVERIFY(list[1].modifiedAt >= before);
        QVERIFY(!list[1].family);
    }

    // Each of the three calls fails on its own server test, so exactly three tags requests are
    // sent and no pull or delete requests.
    void serverDownStopsModelCalls()
    {
        m_peer->script("/api/tags", Answer::json(500, "{}"));
        const QString text = QStringLiteral("Ollama server is not running. Please start it from the settings.");
        QFuture<QList<OllamaModel>> models = m_service->listModels();
        QVERIFY(waitFor(models));
        QCOMPARE(failureText(models), text);
        QFuture<void> pulled = m_service->pullModel(QStringLiteral("llava"), this, {});
        QVERIFY(waitFor(pulled));
        QCOMPARE(failureText(pulled), text);
        QFuture<void> deleted = m_service->deleteModel(QStringLiteral("llava"));
        QVERIFY(waitFor(deleted));
        QCOMPARE(failureText(deleted), text);
        // Only the server tests were sent.
        QCOMPARE(m_peer->requests().size(), 3);
        QCOMPARE(m_peer->count("/api/tags"), 3);
    }

    void pullAndDeleteAfterTheServerCheck()
    {
        m_peer->script("/api/tags", Answer::json(200, kTags));
        Answer stream = Answer::json(200, {});
        stream.lines = {R"({"status":"downloading","total":10,"completed":5})", R"({"status":"success"})"};
        m_peer->script("/api/pull", stream);
        m_peer->script("/api/delete", Answer::json(200, {}));
        QList<double> progress;
        QFuture<void> pulled =
            m_service->pullModel(QStringLiteral("llava:7b"), this, [&](double p) { progress.append(p); });
        QVERIFY(waitFor(pulled));
        QCOMPARE(failureText(pulled), QString());
        QTRY_COMPARE(progress, (QList<double>{0.5, 1.0}));
        QFuture<void> deleted = m_service->deleteModel(QStringLiteral("llava:7b"));
        QVERIFY(waitFor(deleted));
        QCOMPARE(failureText(deleted), QString());
    }

    // A view that asked for a pull and is closed while it runs: the pull goes
    // on, and nothing reaches the destroyed receiver, however far the pull had
    // got: still at the server check, before the first line, mid-stream.
    void aContextDestroyedMidPullHearsNothingMore_data()
    {
        // linesBefore is the stream's holdAfter value; heard is the progress that arrives before
        // the context is destroyed.
        QTest::addColumn<int>("linesBefore");
        QTest::addColumn<QList<double>>("heard");
        QTest::newRow("at the server check") << -1 << QList<double>{};
        QTest::newRow("before the first line") << 0 << QList<double>{};
        QTest::newRow("after a progress line") << 1 << QList<double>{0.25};
    }
    void aContextDestroyedMidPullHearsNothingMore()
    {
        QFETCH(int, linesBefore);
        QFETCH(QList<double>, heard);
        m_peer->script("/api/tags", Answer::json(200, kTags));
        Answer stream = Answer::json(200, {});
        stream.lines = {R"({"status":"downloading","total":4,"completed":1})",
                        R"({"status":"downloading","total":4,"completed":2})",
                        R"({"status":"downloading","total":4,"completed":3})", R"({"status":"success"})"};
        // With -1 the test does not wait for a held stream; with 0 or 1 the peer pauses after that
        // many lines.
        stream.holdAfter = linesBefore;
        m_peer->script("/api/pull", stream);
        QSignalSpy held(m_peer.get(), &FakeHttpPeer::streamHeld);
        auto context = std::make_unique<QObject>();
        QList<double> progress;
        QFuture<void> pulled =
            m_service->pullModel(QStringLiteral("llava:7b"), context.get(), [&](double p) { progress.append(p); });
        if (linesBefore >= 0) {
            QVERIFY(held.wait());
            QTRY_COMPARE(progress, heard);
        }
        // The context is destroyed while the stream is held. The rest of the stream is then
        // released, and the pull must still finish without error.
        context.reset();
        m_peer->releaseHeldStreams();
        QVERIFY(waitFor(pulled));
        QCOMPARE(failureText(pulled), QString());
        // Posted events are flushed so that any late progress delivery would have shown up in the
        // list.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(progress, heard);
    }

    // Entry i is dated base+500-i seconds, so /photos/0 is the newest and /photos/499 the oldest.
    // cacheAnalysis takes (path, prompt, {text, ?, model, date}), while cachedAnalysis takes
    // (path, model, prompt).
    void cacheIsBoundedByAge()
    {
        const QDateTime base(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
        for (int i = 0; i < 500; ++i)
            m_service->cacheAnalysis(QStringLiteral("/photos/%1.jpg").arg(i), QStringLiteral("p"),
                                     {QStringLiteral("d"), {}, QStringLiteral("m"), base.addSecs(500 - i)});
        QCOMPARE(m_service->cacheSize(), 500);
        // Replacing an entry trims nothing.
        m_service->cacheAnalysis(QStringLiteral("/photos/0.jpg"), QStringLiteral("p"),
                                 {QStringLiteral("new"), {}, QStringLiteral("m"), base.addSecs(1000)});
        QCOMPARE(m_service->cacheSize(), 500);
        // A new entry makes 501: the 100 oldest go.
        m_service->cacheAnalysis(QStringLiteral("/photos/new.jpg"), QStringLiteral("p"),
                                 {QStringLiteral("d"), {}, QStringLiteral("m"), base.addSecs(2000)});
        // 501 entries trim the 100 oldest, i = 400 to 499 dated 1 to 100 s, which leaves 401. The
        // entry for 399, dated 101 s, stays.
        QCOMPARE(m_service->cacheSize(), 401);
        QVERIFY(m_service->cachedAnalysis(QStringLiteral("/photos/0.jpg"), QStringLiteral("m"), QStringLiteral("p")));
        QVERIFY(m_service->cachedAnalysis(QStringLiteral("/photos/1.jpg"), QStringLiteral("m"), QStringLiteral("p")));
        QVERIFY(
            !m_service->cachedAnalysis(QStringLiteral("/photos/499.jpg"), QStringLiteral("m"), QStringLiteral("p")));
        QVERIFY(
            !m_service->cachedAnalysis(QStringLiteral("/photos/400.jpg"), QStringLiteral("m"), QStringLiteral("p")));
        QVERIFY(m_service->cachedAnalysis(QStringLiteral("/photos/399.jpg"), QStringLiteral("m"), QStringLiteral("p")));
    }

    // The first answer's "Tags:" line becomes a "Keywords:" paragraph after a blank line. The
    // second scripted answer is only used by the other model.
    void providerAnswersAndCaches()
    {
        const QString image = path(QStringLiteral("photo.jpg"));
        QVERIFY(ImageFixtures::makeJpeg(image, 200, 100));
        m_peer->script("/api/tags", Answer::json(200, kTags));
        m_peer->script("/api/generate", Answer::json(200, generated(QStringLiteral("A red barn.\nTags: barn, red\n"))));
        m_peer->script("/api/generate", Answer::json(200, generated(QStringLiteral("A barn at dusk without tags"))));
        OllamaProvider provider(m_service.get());

        QFuture<QString> first = provider.analyzeImage(image, QStringLiteral("llava:latest"), QStringLiteral("p"));
        QVERIFY(waitFor(first));
        QCOMPARE(first.result(), QStringLiteral("A red barn.\n\nKeywords: barn, red"));
        QCOMPARE(m_peer->count("/api/generate"), 1);

        // The same file, model and prompt come from the cache, even with the server gone.
        m_peer->setHandler([](const FakeHttpPeer::Request &) { return Answer::json(500, "{}"); });
        QFuture<QString> cached = provider.analyzeImage(image, QStringLiteral("llava:latest"), QStringLiteral("p"));
        QVERIFY(waitFor(cached));
        QCOMPARE(cached.result(), first.result());
        QCOMPARE(m_peer->count("/api/generate"), 1);
        m_peer->setHandler({});

        // Another model reaches the server; the fallback keeps 4-letter words.
        QFuture<QString> other = provider.analyzeImage(image, QStringLiteral("bakllava"), QStringLiteral("p"));
        QVERIFY(waitFor(other));
        QCOMPARE(m_peer->count("/api/generate"), 2);
        // Without a tags line, keywords fall back to the description's words, lowercased; "A" and
        // "at" are dropped.
        QCOMPARE(other.result(), QStringLiteral("A barn at dusk without tags\n\nKeywords: barn, dusk, without, tags"));

        // A rewritten file is analysed again.
        m_peer->setHandler([](const FakeHttpPeer::Request &request) {
            if (request.target == "/api/tags")
                return Answer::json(200, kTags);
            return Answer::json(200, generated(QStringLiteral("Plain description")));
        });
        QVERIFY(ImageFixtures::makeJpeg(image, 220, 100));
        {
            QFile file(image);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        }
        QFuture<QString> changed = provider.analyzeImage(image, QStringLiteral("llava:latest"), QStringLiteral("p"));
        QVERIFY(waitFor(changed));
        QCOMPARE(m_peer->count("/api/generate"), 3);
        QCOMPARE(changed.result(), QStringLiteral("Plain description\n\nKeywords: plain, description"));
    }

    // Server down, missing file, server error and cut-off answer each fail, and none of them
    // leaves anything in the cache.
    void providerFailures()
    {
        const QString image = path(QStringLiteral("photo.jpg"));
        QVERIFY(ImageFixtures::makeJpeg(image, 64, 64));
        OllamaProvider provider(m_service.get());
        // Setting a key has nothing to do for this provider, and the returned future is already
        // finished.
        QVERIFY(provider.setAPIKey(QStringLiteral("ignored")).isFinished());

        // Server stopped (the seeded closed port answers nothing).
        m_peer->script("/api/tags", Answer::json(503, "{}"));
        QFuture<bool> available = provider.isAvailable();
        QVERIFY(waitFor(available));
        QVERIFY(!available.result());
        QFuture<QList<LLMModel>> noModels = provider.listModels();
        QVERIFY(waitFor(noModels));
        QCOMPARE(failureText(noModels),
                 QStringLiteral("Ollama server is not running. Please start it from the settings."));
        QFuture<QString> down = provider.analyzeImage(image, QStringLiteral("m"), QStringLiteral("p"));
        QVERIFY(waitFor(down));
        QCOMPARE(failureOf<OllamaError>(down)->kind(), OllamaError::Kind::serverNotRunning);

        m_peer->setHandler([](const FakeHttpPeer::Request &request) {
            if (request.target == "/api/tags")
                return Answer::json(200, kTags);
            return Answer::text(500, "out of memory");
        });
        // A file that does not exist gives the generic analysis failure text.
        QFuture<QString> missing =
            provider.analyzeImage(path(QStringLiteral("gone.jpg")), QStringLiteral("m"), QStringLiteral("p"));
        QVERIFY(waitFor(missing));
        QCOMPARE(failureText(missing), QStringLiteral("Failed to analyze image. Please try again."));
        QFuture<QString> failed = provider.analyzeImage(image, QStringLiteral("m"), QStringLiteral("p"));
        QVERIFY(waitFor(failed));
        // The server's 500 body is carried into the network error text.
        QCOMPARE(failureText(failed), QStringLiteral("Network error: Ollama server error: out of memory"));
        QCOMPARE(m_service->cacheSize(), 0);

        // Answers cut off mid-body are no analysis either.
        m_peer->setHandler([](const FakeHttpPeer::Request &request) {
            if (request.target == "/api/tags")
                return Answer::json(200, kTags);
            // A 200 answer whose body stops part way fails as analysisFailed.
            Answer cut = Answer::json(200, generated(QStringLiteral("A long description that never ends")));
            cut.closeMidBody = true;
            return cut;
        });
        QFuture<QString> cut = provider.analyzeImage(image, QStringLiteral("m"), QStringLiteral("p"));
        QVERIFY(waitFor(cut));
        QCOMPARE(failureOf<OllamaError>(cut)->kind(), OllamaError::Kind::analysisFailed);
        QCOMPARE(m_service->cacheSize(), 0);
    }

    // Cancelling an analysis ends the server check it waits on, however
    // long that check would still be allowed to take, and sends no image.
    void cancelledAnalysisEndsItsServerCheck()
    {
        // The tags request gets no answer, and the service is rebuilt with a 600 s server-test
        // limit, so only cancellation can end the wait.
        const QString image = path(QStringLiteral("photo.jpg"));
        QVERIFY(ImageFixtures::makeJpeg(image, 64, 64));
        Answer silent;
        silent.silent = true;
        m_peer->script("/api/tags", silent);
        OllamaAPIClient::Limits patient;
        patient.serverTest = {600'000, 600'000};
        m_service = std::make_unique<OllamaService>(m_manager.get(), patient);
        OllamaProvider provider(m_service.get());
        const CancellationToken::Ptr cancellation = CancellationToken::make();
        QFuture<QString> answer = provider.analyzeImage(image, QStringLiteral("m"), QStringLiteral("p"), cancellation);
        // Cancelling only after the tags request has arrived makes sure the check is really in
        // progress when it is cancelled.
        QTRY_COMPARE(m_peer->count("/api/tags"), 1);
        cancellation->cancel();
        QVERIFY(waitFor(answer, 60'000));
        QVERIFY(!failureText(answer).isEmpty());
        QCOMPARE(m_peer->count("/api/generate"), 0);
    }

    // The first model is vision-capable and the second is not. Both have a context window of 4096
    // and the free tier, and the first uses its server name as id, name and display name.
    void providerModelList()
    {
        m_peer->script("/api/tags", Answer::json(200, kTags));
        OllamaProvider provider(m_service.get());
        QFuture<QList<LLMModel>> models = provider.listModels();
        QVERIFY(waitFor(models));
        const QList<LLMModel> list = models.result();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0], (LLMModel{"LLaVA:13b", "LLaVA:13b", "LLaVA:13b", LLMProviderType::ollama, true, 4096,
                                    CostTier::free}));
        QVERIFY(!list[1].isVisionCapable);
        QCOMPARE(list[1].contextWindow, 4096);
    }
};

QTEST_GUILESS_MAIN(OllamaServiceTest)
#include "tst_ollamaservice.moc"
