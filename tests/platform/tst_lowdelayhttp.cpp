/*
 * Exercises LowDelayAccessManager, which takes over plain requests to loopback addresses and sends
 * them on a socket with Nagle's algorithm off, and NetworkSession running over it, all against a
 * scripted FakeHttpPeer. One test checks that a large upload arrives byte for byte and that its
 * reply reads like one of Qt's own. Another checks that destroying the manager mid-request ends
 * quietly, and another which requests get taken over at all. The rest check how the session
 * handles streamed lines, statuses, redirects, cut-off connections, timeouts, cancels and
 * refusals, and that malformed, oversized or trickled answers end in an error or an empty, flagged
 * answer.
 */
#include "platform/LowDelayAccessManager.h"
#include "platform/NetworkSession.h"
#include "support/FakeHttpPeer.h"
#include "support/FutureWait.h"
#include "utilities/CancellationToken.h"

#include <QBuffer>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using Answer = FakeHttpPeer::Answer;

namespace {
// Only requests with the manual redirect policy are taken over, as the "no policy" and "redirects
// to follow" rows show, so requests meant for the manager are built this way.
QNetworkRequest manualRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed of 7 gives the same body on every run, so a failure can be reproduced, and
    // random bytes make any loss or reordering in the upload show up in the final comparison.
    QRandomGenerator generator(7);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}
} // namespace

class LowDelayHttpTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An image upload to the local server: sent whole on a socket with
    // Nagle's algorithm off, the answer read back as from Qt's own replies.
    void largeUploadGoesOutWholeWithoutDelay()
    {
        FakeHttpPeer peer;
        peer.script("/api/generate", Answer::json(200, R"({"response":"fine"})"));
        LowDelayAccessManager manager;
        // 3 MiB plus 17 bytes leaves an odd tail after any power-of-two piece size, so the last
        // partial piece of the upload is checked too.
        const QByteArray body = randomBytes(3 * 1024 * 1024 + 17);
        QNetworkRequest request = manualRequest(QUrl(peer.baseURL().toString() + QStringLiteral("/api/generate?x=1")));
        request.setRawHeader("Content-Type", "application/json");
        QNetworkReply *reply = manager.post(request, body);
        QVariant lowDelay;
        // The socket option is read when the reply's metadata arrives and is kept in lowDelay, to
        // be checked once the reply has finished.
        connect(reply, &QNetworkReply::metaDataChanged, this, [reply, &lowDelay] {
            if (QTcpSocket *socket = reply->findChild<QTcpSocket *>())
                lowDelay = socket->socketOption(QAbstractSocket::LowDelayOption);
        });
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(20'000));

        QCOMPARE(lowDelay.toInt(), 1);
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // {"response":"fine"} is 19 bytes, so the Content-Length header must have been taken from
        // the answer's head.
        QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), 19);
        QCOMPARE(reply->readAll(), QByteArray(R"({"response":"fine"})"));
        QCOMPARE(peer.requests().size(), 1);
        const FakeHttpPeer::Request &received = peer.requests().first();
        QCOMPARE(received.method, QByteArray("POST"));
        QCOMPARE(received.target, QByteArray("/api/generate?x=1"));
        QCOMPARE(received.header("Host"), QByteArray("127.0.0.1:") + QByteArray::number(peer.port()));
        QCOMPARE(received.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(received.body == body);
        delete reply;
    }

    // A manager destroyed while its request waits (the network thread ending
    // at quit) takes the reply and its connection with it, quietly.
    void managerGoingMidRequest()
    {
        FakeHttpPeer peer;
        Answer silent;
        silent.silent = true;
        // A silent answer keeps the request open, so the manager is destroyed while its reply is
        // still waiting.
        peer.script("/api/generate", silent);
        auto manager = std::make_unique<LowDelayAccessManager>();
        QNetworkReply *reply =
            manager->post(manualRequest(QUrl(peer.baseURL().toString() + QStringLiteral("/api/generate"))), "{}");
        bool finished = false;
        connect(reply, &QNetworkReply::finished, this, [&finished] { finished = true; });
        // Waiting until the peer holds the request ensures the connection is open before the
        // manager goes.
        QTRY_COMPARE(peer.requests().size(), 1);
        manager.reset();
        // Processing events lets any queued finished signal arrive, and the reply must go without
        // emitting one.
        QCoreApplication::processEvents();
        QVERIFY(!finished);
    }

    void takesOverOnlyLocalPlainRequestsWithoutRedirects_data()
    {
        QTest::addColumn<QString>("url");
        // A value of -1 leaves RedirectPolicyAttribute unset, and such a request is not taken
        // over.
        QTest::addColumn<int>("policy"); // -1: none set
        QTest::addColumn<bool>("sequentialBody");
        QTest::addColumn<bool>("takenOver");
        const int manual = QNetworkRequest::ManualRedirectPolicy;
        QTest::newRow("loopback v4") << "http://127.0.0.1:11434/api/tags" << manual << false << true;
        QTest::newRow("loopback v6") << "http://[::1]:11434/api/tags" << manual << false << true;
        QTest::newRow("localhost by name") << "http://localhost:11434/api/tags" << manual << false << false;
        QTest::newRow("https") << "https://127.0.0.1/api" << manual << false << false;
        QTest::newRow("another machine") << "http://192.168.1.20:11434/api/tags" << manual << false << false;
        QTest::newRow("redirects to follow")
            << "http://127.0.0.1/file" << int(QNetworkRequest::UserVerifiedRedirectPolicy) << false << false;
        QTest::newRow("no policy") << "http://127.0.0.1/file" << -1 << false << false;
        QTest::newRow("body still arriving") << "http://127.0.0.1/api" << manual << true << false;
    }

    void takesOverOnlyLocalPlainRequestsWithoutRedirects()
    {
        QFETCH(QString, url);
        QFETCH(int, policy);
        QFETCH(bool, sequentialBody);
        QFETCH(bool, takenOver);
        QNetworkRequest request{QUrl(url)};
        if (policy >= 0)
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, policy);
        QBuffer buffer;
        buffer.open(QIODevice::ReadOnly);
        // The unconnected socket serves as a sequential body, and the empty read-only buffer
        // serves as one that is not sequential.
        QTcpSocket socket; // sequential
        QIODevice *body = sequentialBody ? static_cast<QIODevice *>(&socket) : &buffer;
        QCOMPARE(LowDelayAccessManager::sendsWithoutDelay(QNetworkAccessManager::PostOperation, request, body),
                 takenOver);
    }

    // What the network session makes of the answers its callers meet, over
    // the low-delay exchange: streamed lines, statuses and redirects handed
    // back, cut-off and refused connections, silences, cancels and bounds.
    void sessionOverTheExchange()
    {
        FakeHttpPeer peer;
        Answer stream;
        stream.lines = {"{\"status\":\"pulling\"}", "{\"status\":\"success\"}"};
        peer.script("/stream", stream);
        peer.script("/missing", Answer::json(404, R"({"error":"model not found"})"));
        // The redirect points back at the same peer, so a count of 0 for /elsewhere shows that
        // send hands back the 302 instead of following it.
        peer.script("/moved", Answer::redirect(peer.baseURL().toEncoded() + "/elsewhere"));
        Answer cut = Answer::json(200, R"({"response":"a long answer that is cut off"})");
        cut.closeMidBody = true;
        peer.script("/cut", cut);
        Answer silent;
        silent.silent = true;
        peer.script("/silent", silent);
        peer.script("/large", Answer::json(200, QByteArray(4096, 'x')));
        const QString base = peer.baseURL().toString();
        auto request = [&base](const char *path) {
            HttpRequest made = HttpRequest::json("POST", QUrl(base + QLatin1String(path)), "{}", 20'000);
            return made;
        };

        QList<QByteArray> lines;
        QFuture<HttpResponse> streamed =
            NetworkSession::shared().stream(request("/stream"), [&lines](const QByteArray &line) {
                lines.append(line);
                return true;
            });
        QVERIFY(waitFor(streamed));
        QCOMPARE(streamed.result().status, 200);
        QCOMPARE(lines, QList<QByteArray>({"{\"status\":\"pulling\"}", "{\"status\":\"success\"}"}));

        QFuture<HttpResponse> missing = NetworkSession::shared().send(request("/missing"));
        QVERIFY(waitFor(missing));
        QCOMPARE(missing.result().status, 404);
        QCOMPARE(missing.result().body, QByteArray(R"({"error":"model not found"})"));

        QFuture<HttpResponse> moved = NetworkSession::shared().send(request("/moved"));
        QVERIFY(waitFor(moved));
        QCOMPARE(moved.result().status, 302);
        QCOMPARE(peer.count("/elsewhere"), 0);

        QFuture<HttpResponse> cutOff = NetworkSession::shared().send(request("/cut"));
        QVERIFY(waitFor(cutOff));
        QCOMPARE(failureOf<TransportError>(cutOff).value().code(), QNetworkReply::RemoteHostClosedError);

        HttpRequest bounded = request("/large");
        // The 4096-byte answer exceeds the 1024-byte bound, so the response is flagged
        // bodyTooLarge and keeps no part of the body.
        bounded.maxBodyBytes = 1024;
        QFuture<HttpResponse> large = NetworkSession::shared().send(bounded);
        QVERIFY(waitFor(large));
        QVERIFY(large.result().bodyTooLarge);
        QVERIFY(large.result().body.isEmpty());

        HttpRequest quiet = request("/silent");
        // The silent peer never answers, so after 300 ms without data the request ends in
        // OperationCanceledError.
        quiet.idleTimeoutMs = 300;
        QFuture<HttpResponse> timedOut = NetworkSession::shared().send(quiet);
        QVERIFY(waitFor(timedOut));
        QCOMPARE(failureOf<TransportError>(timedOut).value().code(), QNetworkReply::OperationCanceledError);

        HttpRequest cancelled = request("/silent");
        cancelled.cancellation = CancellationToken::make();
        QFuture<HttpResponse> stopped = NetworkSession::shared().send(cancelled);
        // The count of 2 includes the timed-out request above, so this waits until the second
        // silent request has reached the peer before cancelling it.
        QTRY_COMPARE(peer.count("/silent"), 2);
        cancelled.cancellation->cancel();
        QVERIFY(waitFor(stopped));
        QCOMPARE(failureOf<TransportError>(stopped).value().code(), QNetworkReply::OperationCanceledError);

        // Nothing listens on the discard port.
        QFuture<HttpResponse> refused = NetworkSession::shared().send(
            HttpRequest::json("POST", QUrl(QStringLiteral("http://127.0.0.1:9/x")), "{}", 20'000));
        QVERIFY(waitFor(refused));
        // Port 9 has no listener, so the system refuses the connection outright.
        QCOMPARE(failureOf<TransportError>(refused).value().code(), QNetworkReply::ConnectionRefusedError);
    }

    // Answers a broken or hostile peer may send, each sent through the
    // session over the low-delay exchange as the local model server's
    // requests go: a whole answer (send) or a stream of lines. None may end
    // in a success holding what came before the fault, none may be read
    // without bound, and none may outlast the request's deadline.
    void hostileAnswers_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QByteArray>("trickled"); // sent one byte at a time after the pieces, endlessly
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<int>("outcome"); // a transport error's code, or one of the two below
        // Negative values cannot clash with QNetworkReply error codes, which start at zero.
        const int tooLarge = -1;          // an answer with bodyTooLarge
        const int notHttp = -2;           // an answer of status 0

        const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        const QByteArray line = "{\"status\":\"pulling\"}\n";
        // A chunk is its size in hex, CRLF, the data and CRLF; the line is 21 bytes, so its size
        // is written as "15".
        const QByteArray lineChunk = QByteArray::number(line.size(), 16) + "\r\n" + line + "\r\n";
        const QByteArray twoMiB(2 * 1024 * 1024, 'x');
        auto chunk = [](const QByteArray &bytes) {
            return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
        };
        auto row = [](const char *name, const QList<QByteArray> &pieces, bool streamed, int outcome,
                      const QByteArray &trickled = {}) {
            QTest::newRow(name) << pieces << trickled << streamed << outcome;
        };

        // Malformed or cut off after a good start.
        row("chunks broken after a good one", {chunked + "5\r\nhello\r\n", "zz\r\n"}, false,
            QNetworkReply::ProtocolFailure);
        row("stream broken after a good line", {chunked + lineChunk, "zz\r\n"}, true, QNetworkReply::ProtocolFailure);
        row("stream cut off after a good line", {chunked + lineChunk}, true, QNetworkReply::RemoteHostClosedError);
        row("refusal whose chunks break",
            {"HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nerror\r\n", "zz\r\n"}, false,
            QNetworkReply::ProtocolFailure);
        row("body shorter than its length", {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"}, false,
            QNetworkReply::RemoteHostClosedError);
        // A banner that is no HTTP status line yields an answer of status 0 rather than a
        // transport error.
        row("not HTTP at all", {"SSH-2.0-OpenSSH_9.2\r\n\r\n"}, false, notHttp);

        // Past a bound.
        row("body past the bound, announced",
            {"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(twoMiB.size()) + "\r\n\r\n", twoMiB}, false,
            tooLarge);
        // With no Content-Length the body runs until the close, and 2 MiB must still trip the
        // bound.
        row("body past the bound, until the close", {"HTTP/1.1 200 OK\r\n\r\n", twoMiB}, false, tooLarge);
        // A refusal status does not lift the bound on a stream's body.
        row("refused stream past the bound", {"HTTP/1.1 404 Not Found\r\n\r\n", twoMiB}, true, tooLarge);
        // A single 128 KiB line never ends with a newline before the final zero-size chunk.
        row("streamed line without its end", {chunked + chunk(QByteArray(128 * 1024, 'x')) + "0\r\n\r\n"}, true,
            tooLarge);
        row("streamed line past its bound", {chunked + chunk(QByteArray(128 * 1024, 'x') + '\n') + "0\r\n\r\n"}, true,
            tooLarge);
        // "{}\n" repeated 409,600 times is 1,228,800 bytes of short lines, so only a bound on the
        // whole stream can stop it.
        row("stream past its bound", {chunked + chunk(QByteArray("{}\n").repeated(400 * 1024)) + "0\r\n\r\n"}, true,
            tooLarge);
        // 3000 interim heads of 25 bytes each make 75,000 bytes before the real status line, and
        // this must end as status 0.
        row("interim answers past the head bound",
            {QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(3000) +
             "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"},
            false, notHttp);
        // Each trailer line is 23 bytes, so 4000 of them make 92,000 bytes after the last chunk.
        row("trailer past the head bound",
            {chunked + "2\r\nok\r\n0\r\n" + QByteArray("X-Trailer: 0123456789\r\n").repeated(4000) + "\r\n"}, false,
            QNetworkReply::ProtocolFailure);

        // Trickled: every byte comes well inside the idle limit, and the
        // deadline ends the request.
        row("head trickled", {"HTTP/1.1 200 OK\r\n"}, false, QNetworkReply::TimeoutError, "X-Slow: a\r\n");
        // 1,000,000 bytes sent one at a time cannot arrive within the 300 ms deadline.
        row("body trickled", {"HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n"}, false, QNetworkReply::TimeoutError,
            "x");
        // With no pieces, interim heads arrive byte by byte forever, so no final status ever
        // comes.
        row("interim answers trickled", {}, false, QNetworkReply::TimeoutError, "HTTP/1.1 100 Continue\r\n\r\n");
        row("lines trickled", {chunked}, true, QNetworkReply::TimeoutError, lineChunk);
    }

    void hostileAnswers()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QByteArray, trickled);
        QFETCH(bool, streamed);
        QFETCH(int, outcome);
        FakeHttpPeer peer;
        Answer hostile;
        hostile.raw = pieces;
        hostile.repeated = trickled;
        hostile.trickle = true;
        peer.script("/api/pull", hostile);
        HttpRequest request =
            HttpRequest::json("POST", QUrl(peer.baseURL().toString() + QStringLiteral("/api/pull")), "{}", 20'000);
        // Only a trickle can reach the deadline; the others end long before
        // a minute.
        request.deadlineMs = trickled.isEmpty() ? 60'000 : 300;

        QFuture<HttpResponse> answer =
            streamed ? NetworkSession::shared().stream(request, [](const QByteArray &) { return true; })
                     : NetworkSession::shared().send(request);
        QVERIFY(waitFor(answer, 90'000));
        if (outcome >= 0) {
            const std::optional<TransportError> error = failureOf<TransportError>(answer);
            QVERIFY2(error.has_value(), "ended without a failure");
            QCOMPARE(int(error->code()), outcome);
            return;
        }
        // The two negative outcomes must end without any failure text and hold an answer instead.
        QCOMPARE(failureText(answer), QString());
        const HttpResponse response = answer.result();
        QCOMPARE(response.bodyTooLarge, outcome == -1);
        QCOMPARE(response.status == 0, outcome == -2);
        // Whether flagged or of status 0, the answer must keep nothing of what arrived before the
        // fault.
        QVERIFY(response.body.isEmpty());
    }
};

QTEST_GUILESS_MAIN(LowDelayHttpTest)
#include "tst_lowdelayhttp.moc"
