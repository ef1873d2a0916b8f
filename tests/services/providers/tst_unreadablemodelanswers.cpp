/*
 * Checks two kinds of model answer that arrive with status 200 but give the analysis no usable
 * text as sent. The first is OpenAI bodies where a string at choices[0].message.content is
 * missing, null, of another type or not reachable. The second is a local model answer with no tag
 * line. initTestCase writes one small JPEG into a temporary folder that every test analyses, and
 * the Ollama test also reads back the side file written into that same folder.
 */
#include "models/FileItem.h"
#include "platform/ServiceAddresses.h"
#include "services/AIAnalysisService.h"
#include "services/LLMProviderFactory.h"
#include "services/MarkdownService.h"
#include "services/OllamaProcessManager.h"
#include "services/OllamaService.h"
#include "services/providers/OpenAIProvider.h"
#include "support/FakeHttpPeer.h"
#include "support/FakeVisionPeer.h"
#include "support/FutureWait.h"
#include "support/ImageFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using Answer = FakeHttpPeer::Answer;

// Answers a model service gives with status 200 that hold no usable text for
// the analysis, and a model answer that names no tags.
class UnreadableModelAnswersTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_image;

private Q_SLOTS:
    void initTestCase()
    {
        m_image = m_dir.filePath(QStringLiteral("photo.jpg"));
        // Made once for all tests; the QTemporaryDir removes it when the test object is destroyed.
        QVERIFY(ImageFixtures::makeJpeg(m_image, 64, 48));
    }

    void openAIAnswerWithoutText_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Each row is a valid HTTP answer but fails a different step of reaching a string at
        // choices[0].message.content: a missing or empty list, an object in its place, no message,
        // a null or list-typed content, an array at the top, or a body that is not JSON.
        QTest::newRow("no choices") << QByteArray(R"({"id":"x"})");
        QTest::newRow("empty choices") << QByteArray(R"({"choices":[]})");
        QTest::newRow("choices not a list") << QByteArray(R"({"choices":{"message":{"content":"x"}}})");
        QTest::newRow("no message") << QByteArray(R"({"choices":[{"finish_reason":"stop"}]})");
        QTest::newRow("content null (a refusal)")
            << QByteArray(R"({"choices":[{"message":{"content":null,"refusal":"no"}}]})");
        QTest::newRow("content a list of parts")
            << QByteArray(R"({"choices":[{"message":{"content":[{"type":"text","text":"x"}]}}]})");
        QTest::newRow("top level a list") << QByteArray(R"([{"choices":[{"message":{"content":"x"}}]}])");
        QTest::newRow("not JSON") << QByteArray("<html>ok</html>");
    }
    void openAIAnswerWithoutText()
    {
        QFETCH(QByteArray, body);
        FakeHttpPeer peer;
        peer.script("/v1/chat/completions", Answer::json(200, body));
        auto provider = std::make_shared<OpenAIProvider>(peer.baseURL());
        // setAPIKey returns a future; waiting on it puts the key in place before analyzeImage
        // builds the request.
        provider->setAPIKey(QStringLiteral("sk-test")).waitForFinished();
        QFuture<QString> result = provider->analyzeImage(m_image, QStringLiteral("gpt-4o"), QStringLiteral("p"));
        QVERIFY(waitFor(result));
        // Every row ends in the same message, with no detail of which step failed.
        QCOMPARE(failureText(result), QStringLiteral("Invalid response from API"));
    }

    // A local model that describes the photo without a "Tags:" line: the
    // keywords are taken from the description, and both are stored.
    void ollamaAnswerWithoutTagLine()
    {
        FakeVisionPeer peer;
        // Set before the services are built, so that this test's Ollama requests go to the fake
        // peer.
        ServiceAddresses::setAddress(ServiceAddresses::ollamaKey, peer.baseURL().toString());
        OllamaProcessManager manager;
        OllamaService ollama(&manager);
        LLMProviderFactory factory(&manager, &ollama);
        MarkdownService markdown;
        AIAnalysisService service;
        QVERIFY(waitFor(service.configure(&factory, &markdown, nullptr)));
        const QString description = QStringLiteral("Sailing boats moored beside a wooden harbour.");
        peer.setAnswer(description);

        AIAnalysisSettings settings;
        settings.selectedModel = QStringLiteral("llava:latest");
        settings.saveToMarkdown = true;
        QFuture<AnalysisResult> done = service.analyzeImage(FileItem(m_image), settings);
        QVERIFY(waitFor(done));
        QCOMPARE(failureText(done), QString());
        QCOMPARE(done.result().description, description);
        // With no tag line to read, each tag must appear in the description, ignoring case, which
        // shows the keywords were taken from it.
        QVERIFY(!done.result().tags.isEmpty());
        for (const QString &tag : done.result().tags)
            QVERIFY2(description.contains(tag, Qt::CaseInsensitive), qPrintable(tag));
        const auto saved = MarkdownService::loadFolderMetadataNow(m_dir.path());
        QVERIFY(saved.ok() && saved.value);
        const auto stored = MarkdownService::storedAnalysis(*saved.value, m_image);
        QVERIFY(stored);
        QCOMPARE(stored->tags, done.result().tags);
        QCOMPARE(stored->description, description);
    }
};

QTEST_GUILESS_MAIN(UnreadableModelAnswersTest)
#include "tst_unreadablemodelanswers.moc"
