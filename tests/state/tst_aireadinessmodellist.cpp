#include "support/FakeHttpPeer.h"
#include "support/FakeOllama.h"
#include "support/FutureWait.h"

#include "platform/LogSink.h"
#include "platform/ServiceAddresses.h"
#include "services/AIAnalysisService.h"
#include "services/KeychainManager.h"
#include "services/LLMProviderFactory.h"
#include "services/MarkdownService.h"
#include "services/OllamaProcessManager.h"
#include "services/OllamaService.h"
#include "state/AIReadinessCheck.h"
#include "utilities/FutureChain.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// A keyring holding one stored key for every provider, never touching the
// real secret service.
class StoredKeyKeychain : public KeychainManager
{
public:
    QFuture<bool> hasAPIKey(LLMProviderType) override { return FutureChain::ready(true); }
    QFuture<QString> getAPIKey(LLMProviderType) override { return FutureChain::ready(QStringLiteral("sk-stored")); }
};
} // namespace

// The readiness check past the key and server steps: a cloud provider with a
// stored key goes on to its model list, and a model list that cannot be read
// gives its own message.
class AIReadinessModelListTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    StoredKeyKeychain m_keychain;
    MarkdownService m_markdown;
    QStringList m_log;

private Q_SLOTS:
    void init()
    {
        m_log.clear();
        LogSink::setSink([this](const LogRecord &record) { m_log.append(record.line); });
    }
    void cleanup() { LogSink::setSink({}); }

    void readinessPastTheKeyAndServer_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("stored cloud key, listed model")
            << int(LLMProviderType::claude) << "claude-3-5-haiku-20241022" << true << QString() << QString();
        QTest::newRow("stored cloud key, unlisted model")
            << int(LLMProviderType::claude) << "claude-9" << false
            << "Selected model 'claude-9' not found. Please select a different model in Settings."
            << "Selected model 'claude-9' not found";
        QTest::newRow("model list unreadable") << int(LLMProviderType::ollama) << "llava:latest" << false
                                               << "Unable to verify model availability. Please check Settings."
                                               << "Error checking models: ";
    }
    void readinessPastTheKeyAndServer()
    {
        QFETCH(int, provider);
        QFETCH(QString, model);
        QFETCH(bool, ready);
        QFETCH(QString, message);
        QFETCH(QString, logLine);
        // The local server answers every request with 200, but its model list
        // is not JSON: it counts as running, and the list cannot be read.
        FakeHttpPeer peer;
        peer.setHandler([](const FakeHttpPeer::Request &) { return FakeHttpPeer::Answer::text(200, "<html>"); });
        ServiceAddresses::setAddress(ServiceAddresses::ollamaKey, peer.baseURL().toString());
        OllamaProcessManager manager;
        OllamaService ollama(&manager);
        ollama.setStandardPaths({FakeOllama::write(m_dir.filePath(QStringLiteral("ollama")))});
        LLMProviderFactory factory(&manager, &ollama, &m_keychain);
        AIAnalysisService analysis;
        QVERIFY(waitFor(analysis.configure(&factory, &m_markdown, nullptr)));

        AIAnalysisSettings settings;
        settings.selectedProvider = LLMProviderType(provider);
        settings.selectedModel = model;
        AIReadinessCheck check(ollama, m_keychain, analysis);
        QFuture<AnalysisReadiness> done = check.run(settings);
        QVERIFY(waitFor(done, 30'000));
        QCOMPARE(done.result().ready, ready);
        QCOMPARE(done.result().message.value_or(QString()), message);
        // The check's own lines; the services it calls may log their failures too.
        const QStringList own = m_log.filter(QStringLiteral("checkAIAnalysisReadiness"));
        if (logLine.isEmpty()) {
            QCOMPARE(m_log, QStringList());
        } else {
            QVERIFY2(own.size() == 1, qPrintable(m_log.join(u'\n')));
            QVERIFY2(own.first().contains(logLine), qPrintable(own.first()));
        }
        // A cloud provider's check asks nothing of the local server.
        if (LLMProviderType(provider) != LLMProviderType::ollama)
            QCOMPARE(peer.requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(AIReadinessModelListTest)
#include "tst_aireadinessmodellist.moc"
