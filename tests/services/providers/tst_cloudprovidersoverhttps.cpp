#include "platform/NetworkSession.h"
#include "platform/TransportError.h"
#include "services/providers/ClaudeProvider.h"
#include "services/providers/GeminiProvider.h"
#include "services/providers/OpenAIProvider.h"
#include "support/FakeHttpPeer.h"
#include "support/FutureWait.h"
#include "support/ImageFixtures.h"
#include "support/LoopbackTlsServer.h"

#include <QSslSocket>
#include <QTemporaryDir>
#include <QtTest>

using Answer = FakeHttpPeer::Answer;
using Transport = FakeHttpPeer::Transport;

namespace {
constexpr qsizetype kMiB = 1024 * 1024;
const QString kKey = QStringLiteral("sk-test-0123456789abcdef");
const QStringList kProviders{QStringLiteral("claude"), QStringLiteral("openai"), QStringLiteral("gemini")};

// A successful analysis answer carrying `text`, as `provider`'s service sends it.
QByteArray answerFor(const QString &provider, const QByteArray &text)
{
    if (provider == QLatin1String("openai"))
        return R"({"choices":[{"message":{"content":")" + text + R"("}}]})";
    if (provider == QLatin1String("gemini"))
        return R"({"candidates":[{"content":{"parts":[{"text":")" + text + R"("}]}}]})";
    return R"({"content":[{"type":"text","text":")" + text + R"("}]})";
}

Answer silent()
{
    Answer answer;
    answer.silent = true;
    return answer;
}

// The connection's failure; NoError when the future did not fail with one.
QNetworkReply::NetworkError transportFailure(const QFuture<QString> &future)
{
    const std::optional<TransportError> error = failureOf<TransportError>(future);
    return error ? error->code() : QNetworkReply::NoError;
}
} // namespace

// In use the cloud services are reached over https through Qt's own HTTP
// stack. These tests speak to a local TLS peer whose certificate only this
// test's session trusts, and show that on that path an answer's size bound, a
// cancel and the idle limit hold for every cloud provider, and that each
// closes a connection the answer would otherwise keep busy.
class CloudProvidersOverHttpsTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_image;

    QFuture<QString> analyse(const QString &provider, const QUrl &baseURL, const CancellationToken::Ptr &token = {})
    {
        std::shared_ptr<CloudProvider> cloud;
        if (provider == QLatin1String("claude"))
            cloud = std::make_shared<ClaudeProvider>(baseURL);
        else if (provider == QLatin1String("openai"))
            cloud = std::make_shared<OpenAIProvider>(baseURL);
        else
            cloud = std::make_shared<GeminiProvider>(baseURL);
        cloud->setAPIKey(kKey).waitForFinished();
        return cloud->analyzeImage(m_image, QStringLiteral("m"), QStringLiteral("p"), token)
            .then(QtFuture::Launch::Sync, [cloud](const QString &answer) { return answer; });
    }

    static void providerRows()
    {
        QTest::addColumn<QString>("provider");
        for (const QString &provider : kProviders)
            QTest::newRow(qPrintable(provider)) << provider;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QSslSocket::supportsSsl(), "Qt's TLS backend (OpenSSL) is missing");
        m_image = m_dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(ImageFixtures::makeJpeg(m_image, 300, 200));

        // The peer's certificate is trusted nowhere else: until this session
        // trusts its authority, the handshake fails and no request is sent.
        FakeHttpPeer peer(Transport::tls);
        peer.setHandler(
            [](const FakeHttpPeer::Request &) { return Answer::json(200, answerFor(QStringLiteral("claude"), "ok")); });
        QFuture<QString> untrusted = analyse(QStringLiteral("claude"), peer.baseURL());
        QVERIFY(waitFor(untrusted));
        QCOMPARE(transportFailure(untrusted), QNetworkReply::SslHandshakeFailedError);
        QVERIFY(peer.requests().isEmpty());

        NetworkSession::shared().trustOnly({LoopbackTlsServer::authority()});
    }

    void answersArriveOverTls_data() { providerRows(); }
    void answersArriveOverTls()
    {
        QFETCH(QString, provider);
        FakeHttpPeer peer(Transport::tls);
        peer.setHandler(
            [provider](const FakeHttpPeer::Request &) { return Answer::json(200, answerFor(provider, "A pier.")); });
        QCOMPARE(peer.baseURL().scheme(), QStringLiteral("https"));
        QFuture<QString> result = analyse(provider, peer.baseURL());
        QVERIFY(waitFor(result));
        QCOMPARE(failureText(result), QString());
        QCOMPARE(result.result(), QStringLiteral("A pier."));
        QCOMPARE(peer.requests().size(), 1);
        QCOMPARE(peer.requests().first().header("Content-Type"), QByteArray("application/json"));
    }

    void oversizedAnswersAreRefused_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("form");
        // Whether the answer never ends on the wire, so that only the client
        // can end the connection.
        QTest::addColumn<bool>("endless");
        for (const QString &provider : kProviders) {
            QTest::addRow("%s, announced size", qPrintable(provider)) << provider << "announced size" << true;
            QTest::addRow("%s, endless stream", qPrintable(provider)) << provider << "endless stream" << true;
            QTest::addRow("%s, inflates past the bound", qPrintable(provider))
                << provider << "inflates past the bound" << false;
        }
    }
    void oversizedAnswersAreRefused()
    {
        QFETCH(QString, provider);
        QFETCH(QString, form);
        QFETCH(bool, endless);
        FakeHttpPeer peer(Transport::tls);
        Answer answer = Answer::json(200, answerFor(provider, QByteArray(kMiB, 'a')));
        if (form == QLatin1String("announced size")) {
            // Half the body is well inside the bound; the rest never comes,
            // so only the announced length can give it away.
            answer.holdMidBody = true;
        } else if (form == QLatin1String("endless stream")) {
            // 64 KiB lines; the peer stops after 1.25 MiB and sends nothing
            // more, so the client must give up on what it has read.
            answer.body.clear();
            answer.lines = QList<QByteArray>(40, QByteArray(64 * 1024 - 1, 'a'));
            answer.holdAfter = 20;
        } else {
            // A few kilobytes on the wire, announced as such: only the
            // inflated body is too long.
            answer.body = qCompress(answer.body).mid(4);
            answer.headers.append({QByteArray("Content-Encoding"), QByteArray("deflate")});
            QVERIFY(answer.body.size() < 64 * 1024);
        }
        peer.setHandler([answer](const FakeHttpPeer::Request &) { return answer; });
        QFuture<QString> result = analyse(provider, peer.baseURL());
        QVERIFY(waitFor(result));
        QCOMPARE(failureText(result), QStringLiteral("Invalid response from API: the answer is larger than 1 MiB"));
        if (endless)
            QTRY_COMPARE_WITH_TIMEOUT(peer.closedConnections(), 1, 20'000);
    }

    void cancelEndsTheRequest_data() { providerRows(); }
    void cancelEndsTheRequest()
    {
        QFETCH(QString, provider);
        FakeHttpPeer peer(Transport::tls);
        peer.setHandler([](const FakeHttpPeer::Request &) { return silent(); });
        auto token = CancellationToken::make();
        QFuture<QString> result = analyse(provider, peer.baseURL(), token);
        QTRY_COMPARE_WITH_TIMEOUT(peer.requests().size(), 1, 20'000);
        QVERIFY(!result.isFinished());
        token->cancel();
        QVERIFY(waitFor(result));
        QCOMPARE(transportFailure(result), QNetworkReply::OperationCanceledError);
        QTRY_COMPARE_WITH_TIMEOUT(peer.closedConnections(), 1, 20'000);
    }

    // A service that goes quiet, after the request or in the middle of the
    // handshake, is given up on after the providers' idle limit, and once it
    // answers again it is reached afresh. The limit is a minute and not
    // shortened here, so every provider's two requests wait it out at the
    // same time.
    void silenceEndsTheRequest()
    {
        FakeHttpPeer quietService(Transport::tls);
        quietService.setHandler([](const FakeHttpPeer::Request &) { return silent(); });
        FakeHttpPeer stalledHandshake(Transport::tls);
        stalledHandshake.holdHandshakes(true);
        stalledHandshake.setHandler([](const FakeHttpPeer::Request &request) {
            const QString provider = request.target.startsWith("/v1/messages")           ? QStringLiteral("claude")
                                     : request.target.startsWith("/v1/chat/completions") ? QStringLiteral("openai")
                                                                                         : QStringLiteral("gemini");
            return Answer::json(200, answerFor(provider, "Back again."));
        });

        QList<std::pair<QString, QFuture<QString>>> results;
        for (const QString &provider : kProviders) {
            results.append(
                {provider + QStringLiteral(" after the request"), analyse(provider, quietService.baseURL())});
            results.append(
                {provider + QStringLiteral(" in the handshake"), analyse(provider, stalledHandshake.baseURL())});
        }
        QTRY_COMPARE_WITH_TIMEOUT(quietService.requests().size(), 3, 20'000);
        for (const auto &[name, result] : results) {
            QVERIFY2(waitFor(result, 2 * CloudProvider::kRequestTimeoutMs), qPrintable(name));
            QVERIFY2(transportFailure(result) == QNetworkReply::OperationCanceledError,
                     qPrintable(name + QStringLiteral(": ") + failureText(result)));
        }
        QTRY_COMPARE_WITH_TIMEOUT(quietService.closedConnections(), 3, 20'000);

        // A stalled handshake must not keep later requests waiting behind it.
        stalledHandshake.holdHandshakes(false);
        for (const QString &provider : kProviders) {
            QFuture<QString> later = analyse(provider, stalledHandshake.baseURL());
            QVERIFY2(waitFor(later), qPrintable(provider));
            QCOMPARE(failureText(later), QString());
            QCOMPARE(later.result(), QStringLiteral("Back again."));
        }
    }
};

QTEST_GUILESS_MAIN(CloudProvidersOverHttpsTest)
#include "tst_cloudprovidersoverhttps.moc"
