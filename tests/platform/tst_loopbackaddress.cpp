#include "platform/LoopbackAddress.h"
#include "platform/LowDelayAccessManager.h"
#include "platform/NetworkSession.h"
#include "platform/ServiceAddresses.h"
#include "support/FakeHttpPeer.h"
#include "support/FutureWait.h"

#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTest>

// One rule for what is spoken to in clear text, and every place that needs it
// agreeing on it: the address settings, the low-delay exchange and the
// network session.
class LoopbackAddressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneRuleEverywhere_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loopback");
        // Nothing listens on the discard port: an allowed request is refused
        // by the system, a refused one never leaves. Every host here is on
        // this machine, whatever the outcome.
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:9/api/tags" << true;
        QTest::newRow("::1") << "http://[::1]:9/api/tags" << true;
        QTest::newRow("::1 written out") << "http://[0:0:0:0:0:0:0:1]:9/api/tags" << true;
        QTest::newRow("localhost by name") << "http://localhost:9/api/tags" << false;
        QTest::newRow("localhost in capitals") << "http://LOCALHOST:9/api/tags" << false;
        QTest::newRow("rest of 127/8") << "http://127.0.0.2:9/api/tags" << false;
        QTest::newRow("127.0.0.1 mapped into IPv6") << "http://[::ffff:127.0.0.1]:9/api/tags" << false;
    }

    void oneRuleEverywhere()
    {
        QFETCH(QString, url);
        QFETCH(bool, loopback);
        const QUrl address(url);

        // All four checks share one expected value, so any place that drifts from the rule fails
        // the same row.
        QCOMPARE(LoopbackAddress::matches(address.host()), loopback);
        QCOMPARE(ServiceAddresses::isAllowed(address), loopback);
        QNetworkRequest request(address);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // A null body device is passed, so only the address and the manual redirect policy set
        // above decide whether the request is taken over.
        QCOMPARE(LowDelayAccessManager::sendsWithoutDelay(QNetworkAccessManager::GetOperation, request, nullptr),
                 loopback);

        HttpRequest sent;
        sent.url = address;
        // Every row must fail because nothing listens on port 9, and only the code tells the cases
        // apart: ProtocolUnknownError means the request was refused before being sent.
        QFuture<HttpResponse> answer = NetworkSession::shared().send(sent);
        QVERIFY(waitFor(answer));
        const std::optional<TransportError> error = failureOf<TransportError>(answer);
        QVERIFY(error.has_value());
        QCOMPARE(error->code() == QNetworkReply::ProtocolUnknownError, !loopback);
    }

    // A download follows redirects that stay within the rule, and only those.
    void redirectsFollowTheSameRule_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<bool>("followed");
        QTest::newRow("127.0.0.1") << QByteArray("127.0.0.1") << true;
        QTest::newRow("localhost by name") << QByteArray("localhost") << false;
        QTest::newRow("rest of 127/8") << QByteArray("127.0.0.2") << false;
    }

    void redirectsFollowTheSameRule()
    {
        QFETCH(QByteArray, host);
        QFETCH(bool, followed);
        FakeHttpPeer peer;
        peer.script("/moved",
                    FakeHttpPeer::Answer::redirect("http://" + host + ':' + QByteArray::number(peer.port()) + "/file"));
        peer.script("/file", FakeHttpPeer::Answer::text(200, "content"));
        QTemporaryDir dir;
        HttpRequest request;
        request.url = QUrl(peer.baseURL().toString() + QStringLiteral("/moved"));
        request.redirects = HttpRequest::Redirects::httpsOnly;
        QFuture<HttpResponse> downloaded =
            NetworkSession::shared().download(request, dir.filePath(QStringLiteral("file")));
        QVERIFY(waitFor(downloaded));
        if (followed) {
            QCOMPARE(downloaded.result().status, 200);
        } else {
            const std::optional<TransportError> error = failureOf<TransportError>(downloaded);
            QVERIFY(error.has_value());
            QCOMPARE(error->code(), QNetworkReply::InsecureRedirectError);
        }
        // Counting requests for /file shows that a refused redirect never reaches the peer, not
        // just that its result was thrown away.
        QCOMPARE(peer.count("/file"), followed ? 1 : 0);
    }

    void httpsIsAllowedAnywhere()
    {
        QVERIFY(LoopbackAddress::isAllowed(QUrl(QStringLiteral("https://api.example.com"))));
        QVERIFY(!LoopbackAddress::isAllowed(QUrl(QStringLiteral("ftp://127.0.0.1"))));
        QVERIFY(!LoopbackAddress::isAllowed(QUrl()));
    }
};

QTEST_GUILESS_MAIN(LoopbackAddressTest)
#include "tst_loopbackaddress.moc"
