/*
 * Tests AIReadinessCheck, which returns whether analysis can run and, if it cannot, a message.
 * Each test function gets a fresh fake vision peer at the Ollama address, plus a process manager,
 * Ollama service, provider factory and analysis service built over them. At the start, Ollama
 * counts as not installed. Each test then arranges one condition: install the fake executable,
 * wire the analysis service, stop the peer, or list models. It then compares the readiness, the
 * message and the captured log lines.
 */
#include "support/FakeOllama.h"
#include "support/FakeVisionPeer.h"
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
// A keyring that holds keys for the providers it is told about and never
// touches the real secret service.
class StubKeychain : public KeychainManager
{
public:
    // Providers listed here count as having a stored key; init clears the set, so a test starts
    // with no keys.
    QSet<LLMProviderType> keys;
    // Answers from the set at once through an already finished future.
    QFuture<bool> hasAPIKey(LLMProviderType provider) override { return FutureChain::ready(keys.contains(provider)); }
};
} // namespace

class AIReadinessTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<FakeVisionPeer> m_peer;
    std::unique_ptr<OllamaProcessManager> m_manager;
    std::unique_ptr<OllamaService> m_ollama;
    std::unique_ptr<LLMProviderFactory> m_factory;
    MarkdownService m_markdown;
    std::unique_ptr<AIAnalysisService> m_analysis;
    StubKeychain m_keychain;
    QStringList m_log;

    // Builds settings for one provider and model and runs a fresh check; after 30 seconds it
    // returns not-ready with "timed out", so the comparisons fail instead of hanging.
    AnalysisReadiness check(LLMProviderType provider, const QString &model)
    {
        AIAnalysisSettings settings;
        settings.selectedProvider = provider;
        settings.selectedModel = model;
        AIReadinessCheck readiness(*m_ollama, m_keychain, *m_analysis);
        QFuture<AnalysisReadiness> done = readiness.run(settings);
        if (!waitFor(done, 30'000))
            return {false, QStringLiteral("timed out")};
        return done.result();
    }

    // Writes a fake ollama executable into the temporary folder and makes it the only standard
    // path, so Ollama counts as installed.
    void installOllama() { m_ollama->setStandardPaths({FakeOllama::write(m_dir.filePath(QStringLiteral("ollama")))}); }
    // Configures the analysis service with the factory and markdown service;
    // unwiredServiceIsNotReady skips this to get the not-ready message.
    void wire() { QVERIFY(waitFor(m_analysis->configure(m_factory.get(), &m_markdown, nullptr))); }

private Q_SLOTS:
    void init()
    {
        m_peer = std::make_unique<FakeVisionPeer>();
        ServiceAddresses::setAddress(ServiceAddresses::ollamaKey, m_peer->baseURL().toString());
        m_manager = std::make_unique<OllamaProcessManager>();
        m_ollama = std::make_unique<OllamaService>(m_manager.get());
        // Only a missing file is searched, and PATH points at a folder that does not exist, so no
        // real executable can be found.
        m_ollama->setStandardPaths({m_dir.filePath(QStringLiteral("missing"))});
        qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("nothing-here"))));
        m_factory = std::make_unique<LLMProviderFactory>(m_manager.get(), m_ollama.get(), &m_keychain);
        m_analysis = std::make_unique<AIAnalysisService>();
        m_keychain.keys.clear();
        m_log.clear();
        // Keeps every log line for the tests to count and filter.
        LogSink::setSink([this](const LogRecord &record) { m_log.append(record.line); });
    }
    void cleanup()
    {
        // The sink captures this, so it is removed before the test's objects go away.
        LogSink::setSink({});
        // Released from dependents to dependencies: the factory was given the manager and Ollama
        // service, and the Ollama service was given the manager.
        m_analysis.reset();
        m_factory.reset();
        m_ollama.reset();
        m_manager.reset();
        m_peer.reset();
    }

    void ollamaNotInstalledStopsFirst()
    {
        wire();
        const AnalysisReadiness readiness = check(LLMProviderType::ollama, QStringLiteral("llava:latest"));
        QVERIFY(!readiness.ready);
        QCOMPARE(*readiness.message, QStringLiteral("Ollama is not installed. Please install it in Settings."));
        // The failure is logged exactly once.
        QCOMPARE(m_log.filter(QStringLiteral("Ollama not installed")).size(), 1);
    }

    void ollamaServerStopped()
    {
        wire();
        installOllama();
        m_peer.reset(); // nothing answers at the address any more
        const AnalysisReadiness readiness = check(LLMProviderType::ollama, QStringLiteral("llava:latest"));
        QCOMPARE(readiness.message.value_or(QString()),
                 QStringLiteral("Ollama server is not running. Please start it in Settings."));
    }

    void cloudProviderWithoutKey()
    {
        wire();
        // The keychain set is empty, so OpenAI has no key.
        const AnalysisReadiness readiness = check(LLMProviderType::openai, QStringLiteral("gpt-4o"));
        QVERIFY(!readiness.ready);
        QCOMPARE(*readiness.message,
                 QStringLiteral("API key not configured for OpenAI. Please add your API key in Settings."));
    }

    void emptyModelName()
    {
        wire();
        installOllama();
        const AnalysisReadiness readiness = check(LLMProviderType::ollama, QString());
        QCOMPARE(*readiness.message, QStringLiteral("No model selected. Please select a model in Settings."));
    }

    void unwiredServiceIsNotReady()
    {
        installOllama();
        const AnalysisReadiness readiness = check(LLMProviderType::ollama, QStringLiteral("llava:latest"));
        QVERIFY(!readiness.ready);
        QCOMPARE(*readiness.message, QStringLiteral("Ollama (Local) is not ready. Please check Settings."));
        QCOMPARE(m_log.filter(QStringLiteral("Provider Ollama (Local) is not ready")).size(), 1);
    }

    void modelLookup_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("logLines");
        // A vision model is ready with no log; a text-only model is still ready but logs one
        // warning; "llava" is not found, because only the full name "llava:latest" is listed.
        QTest::newRow("vision model") << "llava:latest" << true << QString() << 0;
        QTest::newRow("text model") << "llama3:latest" << true << QString() << 1;
        QTest::newRow("not listed") << "llava" << false
                                    << "Selected model 'llava' not found. Please select a different model in Settings."
                                    << 1;
    }
    void modelLookup()
    {
        QFETCH(QString, model);
        QFETCH(bool, ready);
        QFETCH(QString, message);
        QFETCH(int, logLines);
        wire();
        installOllama();
        // Each pair is a model name and whether it is vision-capable.
        m_peer->setModels({{QStringLiteral("llava:latest"), true}, {QStringLiteral("llama3:latest"), false}});
        const AnalysisReadiness readiness = check(LLMProviderType::ollama, model);
        QCOMPARE(readiness.ready, ready);
        QCOMPARE(readiness.message.value_or(QString()), message);
        QCOMPARE(m_log.size(), logLines);
        if (model == QStringLiteral("llama3:latest"))
            QVERIFY(m_log.first().contains(QStringLiteral("is not vision-capable")));
    }

    // The settings may change while the check runs: the model is read again
    // where it is used, so the check speaks of the model chosen last.
    void modelChosenDuringTheCheckIsTheOneLookedUp()
    {
        wire();
        installOllama();
        m_peer->setModels({{QStringLiteral("llava:latest"), true}});
        AIAnalysisSettings settings;
        settings.selectedProvider = LLMProviderType::ollama;
        settings.selectedModel = QStringLiteral("llava:latest");
        // Counts how often the check reads the current model.
        std::atomic<int> reads = 0;
        // Chosen anew right after the empty-name step has passed.
        const auto current = [&reads]() -> QString {
            // The first read gives the listed model and every later read gives an unlisted one, so
            // the message shows which read was used.
            return reads++ == 0 ? QStringLiteral("llava:latest") : QStringLiteral("moondream:latest");
        };
        AIReadinessCheck readiness(*m_ollama, m_keychain, *m_analysis);
        QFuture<AnalysisReadiness> done = readiness.run(settings, current);
        QVERIFY(waitFor(done, 30'000));
        QCOMPARE(done.result().message.value_or(QString()),
                 QStringLiteral("Selected model 'moondream:latest' not found. Please select a different model in "
                                "Settings."));
        // At least two reads show that the model was read again after the first step.
        QVERIFY(reads >= 2);
    }
};

QTEST_GUILESS_MAIN(AIReadinessTest)
#include "tst_aireadiness.moc"
