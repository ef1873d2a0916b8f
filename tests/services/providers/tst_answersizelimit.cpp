/*
 * Checks that each model client, the local server one and the three cloud providers, stops reading
 * an answer past 1 MiB and fails with an invalid-response error that names the limit. A
 * FakeHttpPeer serves either one announced body or a stream of lines that stalls past the bound.
 * analyse starts the matching client against that peer, and each failure text is compared by its
 * prefix. A last slot shows that an answer just below the bound arrives whole.
 */
#include "services/OllamaAPIClient.h"
#include "services/OllamaAPIError.h"
#include "services/providers/ClaudeProvider.h"
#include "services/providers/GeminiProvider.h"
#include "services/providers/LLMProviderError.h"
#include "services/providers/OpenAIProvider.h"
#include "support/FakeHttpPeer.h"
#include "support/FutureWait.h"
#include "support/ImageFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using Answer = FakeHttpPeer::Answer;

namespace {
constexpr qsizetype kMiB = 1024 * 1024;
const QString kKey = QStringLiteral("sk-test-0123456789abcdef");

// Wraps text in Claude's content shape. The same body goes to every provider, and each oversized
// row expects the size error rather than a parse error.
QByteArray claudeAnswer(const QByteArray &text)
{
    return R"({"content":[{"type":"text","text":")" + text + R"("}]})";
}
} // namespace

// A model's answer is read up to 1 MiB and no further: a larger one, whether
// its size is announced or it keeps streaming, is refused as an invalid
// response while it arrives, from the local server and every cloud service.
class AnswerSizeLimitTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_image;

    QFuture<QString> analyse(const QString &provider, const FakeHttpPeer &peer)
    {
        if (provider == QLatin1String("ollama")) {
            // The continuation captures the shared pointer, so the client lives until the answer
            // or failure arrives, even after analyse returns.
            auto client = std::make_shared<OllamaAPIClient>(peer.baseURL());
            return client->generate(QStringLiteral("m"), QStringLiteral("p"), m_image)
                .then(QtFuture::Launch::Sync, [client](const QString &answer) { return answer; });
        }
        std::shared_ptr<LLMProvider> cloud;
        if (provider == QLatin1String("claude"))
            cloud = std::make_shared<ClaudeProvider>(peer.baseURL());
        else if (provider == QLatin1String("openai"))
            cloud = std::make_shared<OpenAIProvider>(peer.baseURL());
        else
            cloud = std::make_shared<GeminiProvider>(peer.baseURL());
        // The key is stored before the request starts, so the refusal comes from the answer's size
        // and not from a missing key.
        cloud->setAPIKey(kKey).waitForFinished();
        return cloud->analyzeImage(m_image, QStringLiteral("m"), QStringLiteral("p"))
            .then(QtFuture::Launch::Sync, [cloud](const QString &answer) { return answer; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_image = m_dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(ImageFixtures::makeJpeg(m_image, 300, 200));
    }

    void oversizedAnswersAreRefused_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<QString>("error");
        const QString ollama = QStringLiteral("Invalid response from Ollama server: the answer is larger than 1 MiB");
        const QString cloud = QStringLiteral("Invalid response from API: the answer is larger than 1 MiB");
        // Each provider gets one row with an announced size and one with an endless stream.
        for (const char *provider : {"ollama", "claude", "openai", "gemini"}) {
            const QString error = qstrcmp(provider, "ollama") == 0 ? ollama : cloud;
            QTest::addRow("%s, announced size", provider) << QString(provider) << false << error;
            QTest::addRow("%s, endless stream", provider) << QString(provider) << true << error;
        }
    }
    void oversizedAnswersAreRefused()
    {
        QFETCH(QString, provider);
        QFETCH(bool, streamed);
        QFETCH(QString, error);
        FakeHttpPeer peer;
        Answer answer = Answer::json(200, {});
        if (streamed) {
            // 64 KiB lines; the peer stops after 1.25 MiB and sends nothing
            // more until released, which it never is: the client must give
            // up on what it has read.
            answer.lines = QList<QByteArray>(40, QByteArray(64 * 1024 - 1, 'a'));
            answer.holdAfter = 20;
        } else {
            // A 1 MiB text plus the JSON around it is already past the bound as a single announced
            // body.
            answer.body = claudeAnswer(QByteArray(kMiB, 'a'));
        }
        peer.setHandler([answer](const FakeHttpPeer::Request &) { return answer; });
        QFuture<QString> result = analyse(provider, peer);
        QVERIFY(waitFor(result));
        const QString text = failureText(result);
        // Only the start of the failure text is fixed by these rows.
        QVERIFY2(text.startsWith(error), qPrintable(text));
    }

    // An answer of just under the bound is read whole.
    void answerBelowTheBoundIsRead()
    {
        FakeHttpPeer peer;
        // Staying 200 bytes under the bound leaves room for the 39 bytes of JSON around the text,
        // so the whole body stays below 1 MiB.
        const QByteArray text(kMiB - 200, 'b');
        peer.setHandler([&](const FakeHttpPeer::Request &) { return Answer::json(200, claudeAnswer(text)); });
        QFuture<QString> result = analyse(QStringLiteral("claude"), peer);
        QVERIFY(waitFor(result));
        // Equal length shows nothing was cut off at the bound.
        QCOMPARE(result.result().size(), text.size());
    }
};

QTEST_GUILESS_MAIN(AnswerSizeLimitTest)
#include "tst_answersizelimit.moc"
