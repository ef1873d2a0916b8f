/*
 * Drives OllamaAPIClient against FakeHttpPeer, a local HTTP peer scripted with an answer per path,
 * and checks both what the client sends and how it reads what comes back. Each test scripts the
 * peer, calls one client method, waits on the returned future with waitFor, and inspects its
 * result or its error through failureOf and failureText. Covered are request bodies and methods,
 * decoding of answers and their error texts, progress from the streamed pull, the server check,
 * and the size bounds and deadlines. LogSink is routed into m_log for the whole run and cleared
 * before each test, so tests can assert on what was logged.
 */
#include "platform/LogSink.h"
#include "platform/TransportError.h"
#include "services/JsonDecodingError.h"
#include "services/OllamaAPIClient.h"
#include "services/OllamaAPIError.h"
#include "support/FakeHttpPeer.h"
#include "support/FutureWait.h"
#include "support/ImageFixtures.h"
#include "utilities/CancellationToken.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using Answer = FakeHttpPeer::Answer;
// Registers Answer as a metatype so it can serve as a data column in
// serverTestNeedsAWholeAnswer_data.
Q_DECLARE_METATYPE(FakeHttpPeer::Answer)

class OllamaAPIClientTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // A 3000×2000 JPEG written once in initTestCase and shared by every test that sends an image.
    QString m_image;
    // Each entry is a log record's category, a space, then its line.
    QStringList m_log;

    // A 200 answer whose lines field carries the given lines; used to script the streamed pull
    // endpoint.
    static Answer stream(const QList<QByteArray> &lines)
    {
        Answer answer = Answer::json(200, {});
        answer.lines = lines;
        return answer;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_image = m_dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(ImageFixtures::makeJpeg(m_image, 3000, 2000));
        // The sink captures this. cleanupTestCase resets it, so no record reaches m_log after the
        // test object is gone.
        LogSink::setSink([this](const LogRecord &record) { m_log.append(record.category + u' ' + record.line); });
    }
    void init() { m_log.clear(); }
    void cleanupTestCase() { LogSink::setSink({}); }

    void generateSendsOneImageWithoutStreaming()
    {
        FakeHttpPeer peer;
        peer.script("/api/generate",
                    Answer::json(200, R"({"model":"llava","created_at":"2024-01-01T00:00:00Z","response":"A cat.",
                                 "done":true,"context":[1,2],"total_duration":5,"extra":"ignored"})"));
        OllamaAPIClient client(peer.baseURL());
        QFuture<QString> answer = client.generate(QStringLiteral("llava"), QStringLiteral("Describe"), m_image);
        QVERIFY(waitFor(answer));
        QCOMPARE(answer.result(), QStringLiteral("A cat."));
        const FakeHttpPeer::Request &request = peer.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // Members in the record's order; no options.
        QVERIFY(request.body.startsWith(R"({"model":"llava","prompt":"Describe","images":[")"));
        QVERIFY(request.body.endsWith(R"("],"stream":false})"));
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        QCOMPARE(body.keys().size(), 4);
        QImage sent;
        QVERIFY(
            sent.loadFromData(QByteArray::fromBase64(body.value("images").toArray().first().toString().toLatin1())));
        // The 3000×2000 image arrives scaled to fit 2048 on its longer side: 2000 × 2048 / 3000 =
        // 1365.3, kept as 1365.
        QCOMPARE(sent.size(), QSize(2048, 1365));
    }

    void generateFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // An empty body leaves nothing after the colon, and bytes that are not UTF-8 become
        // "Unknown error". A JSON body is passed on verbatim, not parsed for its "error" member.
        QTest::newRow("500 empty body") << 500 << QByteArray() << QStringLiteral("Ollama server error: ");
        QTest::newRow("500 not UTF-8") << 500 << QByteArray("\xff\xfe\xfd")
                                       << QStringLiteral("Ollama server error: Unknown error");
        QTest::newRow("404 text") << 404 << QByteArray(R"({"error":"model 'x' not found"})")
                                  << QStringLiteral(R"(Ollama server error: {"error":"model 'x' not found"})");
    }
    void generateFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        FakeHttpPeer peer;
        peer.script("/api/generate", Answer::text(status, body));
        OllamaAPIClient client(peer.baseURL());
        QFuture<QString> answer = client.generate(QStringLiteral("x"), QStringLiteral("p"), m_image);
        QVERIFY(waitFor(answer));
        QCOMPARE(failureOf<OllamaAPIError>(answer)->errorDescription(), error);
    }

    // created_at is required and missing here. The future fails with the decoder's keyNotFound,
    // and unlike listModels' decoding failures nothing is logged.
    void generateAnswerThatDoesNotDecode()
    {
        FakeHttpPeer peer;
        peer.script("/api/generate", Answer::json(200, R"({"model":"m","response":"r","done":true})"));
        OllamaAPIClient client(peer.baseURL());
        QFuture<QString> answer = client.generate(QStringLiteral("m"), QStringLiteral("p"), m_image);
        QVERIFY(waitFor(answer));
        // The decoder's own error, not a client error.
        const std::optional<JsonDecodingError> error = failureOf<JsonDecodingError>(answer);
        QVERIFY(error.has_value());
        QCOMPARE(error->kind(), JsonDecodingError::Kind::keyNotFound);
        QCOMPARE(error->detail(), QStringLiteral("created_at"));
        QVERIFY(m_log.isEmpty());
    }

    void generateWithoutAnImageSendsNothing()
    {
        // An image path that does not exist fails before any request, so the peer sees none.
        FakeHttpPeer peer;
        OllamaAPIClient client(peer.baseURL());
        QFuture<QString> answer =
            client.generate(QStringLiteral("m"), QStringLiteral("p"), m_dir.filePath(QStringLiteral("none.jpg")));
        QVERIFY(waitFor(answer));
        QCOMPARE(failureText(answer), QStringLiteral("Failed to decode image file"));
        QVERIFY(peer.requests().isEmpty());

        // With an empty URL, generate and listModels fail with a fixed text, while isServerRunning
        // answers false instead of failing.
        OllamaAPIClient invalid{QUrl()};
        QFuture<QString> noURL = invalid.generate(QStringLiteral("m"), QStringLiteral("p"), m_image);
        QCOMPARE(failureText(noURL), QStringLiteral("Invalid Ollama API URL"));
        QCOMPARE(failureText(invalid.listModels()), QStringLiteral("Invalid Ollama API URL"));
        QVERIFY(!invalid.isServerRunning().result());
    }

    void listModelsKeepsTheServerOrder()
    {
        FakeHttpPeer peer;
        // The second entry lacks "model" and "details"; both decode as absent. 8000000000 does not
        // fit 32 bits, hence the long long comparison.
        peer.script("/api/tags", Answer::json(200, R"({"models":[
            {"name":"llava:13b","model":"llava:13b","modified_at":"2024-05-01T12:34:56.789Z","size":8000000000,
             "digest":"abc","details":{"family":"llama","families":["llama","clip"],"parameter_size":"13B"}},
            {"name":"moondream","modified_at":"2024-05-02T00:00:00Z","size":1,"digest":"def"}]})"));
        OllamaAPIClient client(peer.baseURL());
        QFuture<QList<OllamaWire::ModelInfo>> models = client.listModels();
        QVERIFY(waitFor(models));
        const QList<OllamaWire::ModelInfo> list = models.result();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].name, QStringLiteral("llava:13b"));
        QCOMPARE(list[0].size, 8000000000LL);
        QCOMPARE(list[0].details->family, QStringLiteral("llama"));
        QCOMPARE(list[0].details->families, (QStringList{"llama", "clip"}));
        QVERIFY(!list[1].model && !list[1].details);
        QCOMPARE(peer.requests().first().method, QByteArray("GET"));
        QVERIFY(peer.requests().first().body.isEmpty());
    }

    void listModelsDecodingFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // Each description wraps the decoder's message, with its coding path such as [models,
        // Index 0, size], in "Ollama server error: ".
        QTest::newRow("entry without digest")
            << QByteArray(R"({"models":[{"name":"a","modified_at":"x","size":1}]})")
            << QStringLiteral("Ollama server error: Missing key 'digest' at [models, Index 0]");
        QTest::newRow("size as text")
            << QByteArray(R"({"models":[{"name":"a","modified_at":"x","size":"1","digest":"d"}]})")
            << QStringLiteral("Ollama server error: Type mismatch for type Int64 at [models, Index 0, size]");
        QTest::newRow("null name")
            << QByteArray(R"({"models":[{"name":null,"modified_at":"x","size":1,"digest":"d"}]})")
            << QStringLiteral("Ollama server error: Value not found for type String at [models, Index 0, name]");
        QTest::newRow("not JSON")
            << QByteArray("<html>")
            << QStringLiteral("Ollama server error: Data corrupted at []: The given data was not valid JSON.");
    }
    void listModelsDecodingFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        FakeHttpPeer peer;
        peer.script("/api/tags", Answer::json(200, body));
        OllamaAPIClient client(peer.baseURL());
        QFuture<QList<OllamaWire::ModelInfo>> models = client.listModels();
        QVERIFY(waitFor(models));
        QCOMPARE(failureOf<OllamaAPIError>(models)->errorDescription(), error);
        // Each decoding failure logs exactly one record in the Network category naming listModels.
        QCOMPARE(m_log.size(), 1);
        QVERIFY(m_log.first().startsWith(QStringLiteral("Network ")));
        QVERIFY(m_log.first().contains(QStringLiteral("listModels(): Decoding error: ")));
    }

    void listModelsStatus()
    {
        FakeHttpPeer peer;
        // A valid body under status 503 still fails with the fixed text; the status decides first.
        peer.script("/api/tags", Answer::json(503, R"({"models":[]})"));
        OllamaAPIClient client(peer.baseURL());
        QFuture<QList<OllamaWire::ModelInfo>> models = client.listModels();
        QVERIFY(waitFor(models));
        QCOMPARE(failureText(models), QStringLiteral("Ollama server error: Failed to list models"));
    }

    void pullReportsProgress_data()
    {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QList<double>>("progress");
        QTest::addColumn<QString>("error");
        // Traced: "pulling manifest" has no total and reports nothing. 50/200 reports 0.25. The
        // garbage and empty lines are skipped. Total 0 is skipped rather than divided by. 300/200
        // reports 1.5, unclamped. "success" reports 1.0, and the line after it (5/10) is never
        // reported.
        QTest::newRow("normal")
            << QList<QByteArray>{R"({"status":"pulling manifest"})",
                                 R"({"status":"downloading","digest":"d","total":200,"completed":50})",
                                 "garbage line",
                                 "",
                                 R"({"status":"downloading","total":0,"completed":0})",
                                 R"({"status":"downloading","total":200,"completed":300})",
                                 R"({"status":"success"})",
                                 R"({"status":"downloading","total":10,"completed":5})"}
            << QList<double>{0.25, 1.5, 1.0} << QString();
        // An "error" line ends the pull with that message before any progress.
        QTest::newRow("error line fails")
            << QList<QByteArray>{R"({"status":"pulling manifest"})",
                                 R"({"error":"pull model manifest: file does not exist"})"}
            << QList<double>{} << QStringLiteral("Ollama server error: pull model manifest: file does not exist");
        // A stream that ends without "success" fails even after reporting 1/4 = 0.25.
        QTest::newRow("no success fails")
            << QList<QByteArray>{R"({"status":"downloading","total":4,"completed":1})"} << QList<double>{0.25}
            << QStringLiteral("Ollama server error: Failed to pull model");
    }
    void pullReportsProgress()
    {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QList<double>, progress);
        QFETCH(QString, error);
        FakeHttpPeer peer;
        peer.script("/api/pull", stream(lines));
        OllamaAPIClient client(peer.baseURL());
        QList<double> reported;
        // Progress must arrive on the main thread, delivered through the context object this.
        QFuture<void> pulled = client.pullModel(QStringLiteral("llava:7b"), this, [&](double fraction) {
            QCOMPARE(QThread::currentThread(), QCoreApplication::instance()->thread());
            reported.append(fraction);
        });
        QVERIFY(waitFor(pulled));
        QCOMPARE(failureText(pulled), error);
        // QTRY_COMPARE pumps events, so reports still queued for the main thread when the future
        // finishes are counted.
        QTRY_COMPARE(reported, progress);
        QCOMPARE(peer.requests().first().body, QByteArray(R"({"name":"llava:7b","stream":true})"));
    }

    void pullRefusedByTheServer()
    {
        FakeHttpPeer peer;
        // Status 404 wins over a body that says success. processEvents flushes anything queued
        // before the callback count is checked.
        peer.script("/api/pull", Answer::json(404, R"({"status":"success"})"));
        OllamaAPIClient client(peer.baseURL());
        int calls = 0;
        QFuture<void> pulled = client.pullModel(QStringLiteral("x"), this, [&](double) { ++calls; });
        QVERIFY(waitFor(pulled));
        QCOMPARE(failureText(pulled), QStringLiteral("Ollama server error: Failed to pull model"));
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }

    void deleteSendsItsBody()
    {
        FakeHttpPeer peer;
        // Two answers scripted on one path are served in order: the first delete gets 200, the
        // second gets 404. The 404 text, trailing newline included, becomes the description.
        peer.script("/api/delete", Answer::json(200, {}));
        peer.script("/api/delete", Answer::text(404, "model \"x\" not found\n"));
        OllamaAPIClient client(peer.baseURL());
        QFuture<void> deleted = client.deleteModel(QStringLiteral("llava:7b"));
        QVERIFY(waitFor(deleted));
        QCOMPARE(failureText(deleted), QString());
        QCOMPARE(peer.requests().first().method, QByteArray("DELETE"));
        QCOMPARE(peer.requests().first().body, QByteArray(R"({"name":"llava:7b"})"));
        QFuture<void> missing = client.deleteModel(QStringLiteral("x"));
        QVERIFY(waitFor(missing));
        QCOMPARE(failureText(missing), QStringLiteral("Ollama server error: model \"x\" not found\n"));
    }

    void serverTest()
    {
        FakeHttpPeer peer;
        // Any 200 counts as running, even when its body is not JSON. Status 500, and a local port
        // with no peer, both give false, and none of these logs anything.
        peer.script("/api/tags", Answer::json(200, "not even JSON"));
        OllamaAPIClient client(peer.baseURL());
        QFuture<bool> running = client.isServerRunning();
        QVERIFY(waitFor(running));
        QVERIFY(running.result());

        FakeHttpPeer failing;
        failing.script("/api/tags", Answer::json(500, "{}"));
        QFuture<bool> error = OllamaAPIClient(failing.baseURL()).isServerRunning();
        QVERIFY(waitFor(error));
        QVERIFY(!error.result());

        QFuture<bool> closed = OllamaAPIClient(QUrl(QStringLiteral("http://127.0.0.1:9"))).isServerRunning();
        QVERIFY(waitFor(closed));
        QVERIFY(!closed.result());
        QVERIFY(m_log.isEmpty());
    }

    void serverTestGivesUpOnSilence()
    {
        FakeHttpPeer peer;
        Answer silent;
        silent.silent = true;
        peer.script("/api/tags", silent);
        QFuture<bool> running = OllamaAPIClient(peer.baseURL()).isServerRunning();
        // Bounded by the client's own 5 s limit.
        QVERIFY(waitFor(running, 30'000));
        QVERIFY(!running.result());
        // A single request: the check gives up without retrying.
        QCOMPARE(peer.count("/api/tags"), 1);
    }

    // The server check says yes only to a whole, well-formed 200 answer
    // within its bounds and its deadline.
    void serverTestNeedsAWholeAnswer_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("running");
        Answer broken;
        // The first chunk (size 2, "{}") is valid, then "zz" is no hex chunk size. trickled
        // declares 1,000,000 bytes and sends spaces slowly, so the deadline ends it before the
        // body is whole.
        broken.raw = {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n", "zz\r\n"};
        Answer trickled;
        trickled.raw = {"HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n"};
        trickled.repeated = " ";
        trickled.trickle = true;
        QTest::newRow("whole") << Answer::json(200, R"({"models":[]})") << true;
        QTest::newRow("chunks broken after a good one") << broken << false;
        // A well-formed 2 MiB body still gives false, because it exceeds the 1 MiB bound.
        QTest::newRow("body past 1 MiB") << Answer::json(200, QByteArray(2 * 1024 * 1024, ' ')) << false;
        QTest::newRow("trickled past the deadline") << trickled << false;
    }
    void serverTestNeedsAWholeAnswer()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, running);
        FakeHttpPeer peer;
        peer.script("/api/tags", answer);
        QFuture<bool> answered = OllamaAPIClient(peer.baseURL(), shortDeadlines()).isServerRunning();
        QVERIFY(waitFor(answered, 60'000));
        QCOMPARE(answered.result(), running);
    }

    // Every kind of request ends at its own deadline, however steadily a
    // peer trickles its answer.
    void everyRequestHasADeadline_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *operation : {"generate", "listModels", "pullModel", "deleteModel"})
            QTest::newRow(operation) << QString::fromLatin1(operation);
    }
    void everyRequestHasADeadline()
    {
        QFETCH(QString, operation);
        FakeHttpPeer peer;
        Answer trickled;
        trickled.raw = {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"};
        trickled.repeated = "2\r\n{}\r\n";
        trickled.trickle = true;
        // The handler answers every path with the same endless chunked trickle, so each operation
        // sees a steady stream that never completes.
        peer.setHandler([trickled](const FakeHttpPeer::Request &) { return trickled; });
        OllamaAPIClient client(peer.baseURL(), shortDeadlines());
        QFuture<void> done;
        if (operation == QLatin1String("generate"))
            done = client.generate(QStringLiteral("m"), QStringLiteral("p"), m_image).then([](const QString &) {});
        else if (operation == QLatin1String("listModels"))
            done = client.listModels().then([](const QList<OllamaWire::ModelInfo> &) {});
        else if (operation == QLatin1String("pullModel"))
            done = client.pullModel(QStringLiteral("m"), {});
        else
            done = client.deleteModel(QStringLiteral("m"));
        QVERIFY(waitFor(done, 60'000));
        const std::optional<TransportError> error = failureOf<TransportError>(done);
        QVERIFY2(error.has_value(), qPrintable(failureText(done)));
        // A timeout transport error, not a decoding error, even though every chunk is well-formed.
        QCOMPARE(error->code(), QNetworkReply::TimeoutError);
    }

    void modelListPastItsBound()
    {
        FakeHttpPeer peer;
        // The body is valid JSON padded with 2 MiB of spaces. It fails on size alone under the
        // default limits.
        peer.script("/api/tags", Answer::json(200, R"({"models":[]})" + QByteArray(2 * 1024 * 1024, ' ')));
        QFuture<QList<OllamaWire::ModelInfo>> models = OllamaAPIClient(peer.baseURL()).listModels();
        QVERIFY(waitFor(models));
        QCOMPARE(failureText(models),
                 QStringLiteral("Invalid response from Ollama server: the answer is larger than 1 MiB"));
    }

    // The analysis that waits on a server check can end it: cancelled, the
    // check gives up at once with false, long before its own deadline.
    void serverTestEndsWithItsCancellation()
    {
        FakeHttpPeer peer;
        Answer silent;
        silent.silent = true;
        peer.script("/api/tags", silent);
        OllamaAPIClient::Limits patient;
        // Bounds of 600 seconds leave cancellation as the only way to end the check in time.
        // QTRY_COMPARE waits until the request has reached the peer, so the cancel lands
        // mid-flight.
        patient.serverTest = {600'000, 600'000};
        const CancellationToken::Ptr cancellation = CancellationToken::make();
        QFuture<bool> running = OllamaAPIClient(peer.baseURL(), patient).isServerRunning(cancellation);
        QTRY_COMPARE(peer.count("/api/tags"), 1);
        cancellation->cancel();
        QVERIFY(waitFor(running, 60'000));
        QVERIFY(!running.result());
    }

private:
    // Idle limits no test reaches, and deadlines a trickling peer does.
    static OllamaAPIClient::Limits shortDeadlines()
    {
        OllamaAPIClient::Limits limits;
        // All four limits get the same pair of 60,000 ms and 300 ms.
        for (OllamaAPIClient::Limit *limit : {&limits.generate, &limits.request, &limits.pull, &limits.serverTest})
            *limit = {60'000, 300};
        return limits;
    }
};

// A QCoreApplication without GUI supplies the event loop that waitFor, QTRY and the main-thread
// progress delivery rely on.
QTEST_GUILESS_MAIN(OllamaAPIClientTest)
#include "tst_ollamaapiclient.moc"
