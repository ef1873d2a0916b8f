/*
 * Checks how LLMProviderFactory builds and caches providers from keys in the system keyring, using
 * a KeychainManager subclass that counts key reads. The counts show which requests reach the
 * keyring: a built provider is reused until clearCache drops its entry, and a missing or empty key
 * fails with its own message and leaves nothing cached. The local Ollama provider is built without
 * reading any key. A last test points the OpenAI provider at a fake HTTP peer that echoes the key
 * and confirms the key shows up only in the Authorization header.
 */
#include "platform/LogSink.h"
#include "platform/ServiceAddresses.h"
#include "platform/UserDefaults.h"
#include "services/KeychainManager.h"
#include "services/LLMProviderFactory.h"
#include "services/OllamaProcessManager.h"
#include "services/OllamaService.h"
#include "services/providers/ClaudeProvider.h"
#include "services/providers/GeminiProvider.h"
#include "services/providers/OllamaProvider.h"
#include "services/providers/OpenAIProvider.h"
#include "support/FakeHttpPeer.h"
#include "support/FutureWait.h"
#include "support/ImageFixtures.h"

#include <QAtomicInt>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

// Runs on a private bus with a throw-away unlocked GNOME Keyring.
namespace {
// The real keyring, with its reads counted.
class CountingKeychain : public KeychainManager
{
public:
    // Counts every call before delegating to the real keyring; the count is atomic, so reads from
    // other threads are counted correctly.
    QFuture<QString> getAPIKey(LLMProviderType provider) override
    {
        reads.fetchAndAddRelaxed(1);
        return KeychainManager::getAPIKey(provider);
    }
    QAtomicInt reads;
};

const QString kKey = QStringLiteral("sk-factory-0123456789SECRETKEY");
} // namespace

class ProviderFactoryTest : public QObject
{
    Q_OBJECT
    OllamaProcessManager m_manager;
    // Declaration order matters: the service and the factory come after the objects they are given
    // pointers to, so they are destroyed first.
    std::unique_ptr<OllamaService> m_ollama;
    CountingKeychain m_keychain;
    std::unique_ptr<LLMProviderFactory> m_factory;

    // Waits for the factory's future and gives nullptr when waitFor returns false, so callers can
    // test the result directly.
    std::shared_ptr<LLMProvider> provider(LLMProviderType type)
    {
        QFuture<std::shared_ptr<LLMProvider>> future = m_factory->getProvider(type);
        if (!waitFor(future))
            return nullptr;
        return future.result();
    }

    // QVERIFY inside a void helper ends only the helper on failure; an empty failureText means the
    // save succeeded.
    void save(const QString &key, LLMProviderType type)
    {
        QFuture<void> saved = m_keychain.saveAPIKey(key, type);
        QVERIFY(waitFor(saved));
        QCOMPARE(failureText(saved), QString());
    }

private Q_SLOTS:
    // Runs before every test: all keys are deleted, a new factory starts with an empty cache, and
    // the counter is reset so each test counts only its own reads.
    void init()
    {
        for (LLMProviderType type : allProviders())
            m_keychain.deleteAPIKey(type).waitForFinished();
        m_ollama = std::make_unique<OllamaService>(&m_manager);
        m_factory = std::make_unique<LLMProviderFactory>(&m_manager, m_ollama.get(), &m_keychain);
        m_keychain.reads = 0;
    }

    void cachedProviderIsReadOnce()
    {
        save(kKey, LLMProviderType::openai);
        const std::shared_ptr<LLMProvider> first = provider(LLMProviderType::openai);
        const std::shared_ptr<LLMProvider> second = provider(LLMProviderType::openai);
        QVERIFY(first && first == second);
        // One read for two requests: the second came from the cache.
        QCOMPARE(m_keychain.reads.loadRelaxed(), 1);
        QVERIFY(dynamic_cast<OpenAIProvider *>(first.get()));
        QVERIFY(first->isAvailable().result());
    }

    void missingKeyFailsAndCachesNothing()
    {
        QFuture<std::shared_ptr<LLMProvider>> missing = m_factory->getProvider(LLMProviderType::claude);
        QVERIFY(waitFor(missing));
        QCOMPARE(failureText(missing), QStringLiteral("API key not found in the keyring"));
        save(kKey, LLMProviderType::claude);
        m_factory->clearCache(LLMProviderType::claude);
        const std::shared_ptr<LLMProvider> built = provider(LLMProviderType::claude);
        QVERIFY(dynamic_cast<ClaudeProvider *>(built.get()));
        // Two reads: the failed request and the rebuild, so the failure cached nothing.
        QCOMPARE(m_keychain.reads.loadRelaxed(), 2);
    }

    void emptyStoredKeyIsNotConfigured()
    {
        save(QString(), LLMProviderType::gemini);
        QFuture<std::shared_ptr<LLMProvider>> empty = m_factory->getProvider(LLMProviderType::gemini);
        QVERIFY(waitFor(empty));
        // An empty stored key is reported differently from a key that was never saved.
        QCOMPARE(failureText(empty), QStringLiteral("API key not configured"));
        // Nothing was cached: the next request reads the keyring again.
        save(kKey, LLMProviderType::gemini);
        QVERIFY(dynamic_cast<GeminiProvider *>(provider(LLMProviderType::gemini).get()));
        QCOMPARE(m_keychain.reads.loadRelaxed(), 2);
    }

    void localProviderNeedsNoKeyring()
    {
        const std::shared_ptr<LLMProvider> local = provider(LLMProviderType::ollama);
        QVERIFY(dynamic_cast<OllamaProvider *>(local.get()));
        QCOMPARE(local, provider(LLMProviderType::ollama));
        QCOMPARE(local->name(), QStringLiteral("Ollama (Local)"));
        QVERIFY(!local->requiresAPIKey() && local->supportsLocalModels());
        // The local provider never touched the keyring.
        QCOMPARE(m_keychain.reads.loadRelaxed(), 0);
    }

    void clearingOneEntryKeepsTheOthers()
    {
        save(kKey, LLMProviderType::openai);
        save(kKey, LLMProviderType::claude);
        const std::shared_ptr<LLMProvider> openai = provider(LLMProviderType::openai);
        const std::shared_ptr<LLMProvider> claude = provider(LLMProviderType::claude);
        const std::shared_ptr<LLMProvider> local = provider(LLMProviderType::ollama);
        m_factory->clearCache(LLMProviderType::openai);
        const std::shared_ptr<LLMProvider> rebuilt = provider(LLMProviderType::openai);
        QVERIFY(rebuilt && rebuilt != openai);
        QCOMPARE(provider(LLMProviderType::claude), claude);
        QCOMPARE(provider(LLMProviderType::ollama), local);
        // Three reads: openai, claude and the rebuilt openai; claude and ollama came from the
        // cache.
        QCOMPARE(m_keychain.reads.loadRelaxed(), 3);
    }

    void keyReachesOnlyTheHeader()
    {
        // A peer that echoes the key in its error body: the key ends up in no
        // error text, log line, request address or settings file.
        FakeHttpPeer peer;
        peer.setHandler([](const FakeHttpPeer::Request &request) {
            // mid(7) skips the seven characters of "Bearer ", so the error body echoes the bare
            // key.
            return FakeHttpPeer::Answer::json(400, R"({"error":{"type":"invalid_request_error","message":"bad key )" +
                                                       request.header("Authorization").mid(7) + R"("}})");
        });
        // Sends OpenAI requests to the fake peer.
        ServiceAddresses::setAddress(ServiceAddresses::openAIKey, peer.baseURL().toString());
        QStringList log;
        // Captures every log line so the key can be searched for in them.
        LogSink::setSink([&log](const LogRecord &record) { log.append(record.line); });
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("a.jpg"));
        QVERIFY(ImageFixtures::makeJpeg(image, 64, 64));

        save(kKey, LLMProviderType::openai);
        QFuture<QString> answer =
            provider(LLMProviderType::openai)->analyzeImage(image, QStringLiteral("gpt-4o"), QStringLiteral("p"));
        QVERIFY(waitFor(answer));
        // Detaches the capture so later logging no longer appends to log.
        LogSink::setSink({});
        QCOMPARE(peer.requests().size(), 1);
        QCOMPARE(peer.requests().first().header("Authorization"), "Bearer " + kKey.toUtf8());
        QVERIFY(!peer.requests().first().target.contains(kKey.toUtf8()));
        QVERIFY(failureText(answer).startsWith(QStringLiteral("Server error: bad key ")));
        QVERIFY(!failureText(answer).contains(kKey));
        // The failed request writes exactly one log line.
        QCOMPARE(log.size(), 1);
        QVERIFY(!log.first().contains(kKey));
        // Flushes the settings store to disk so the file scan below sees its contents.
        UserDefaults::store().sync();
        // Scans every file, hidden ones included, from the parent of the home folder downward.
        QDirIterator files(QDir::homePath() + QStringLiteral("/.."), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.fileName().endsWith(QLatin1String(".keyring")))
                continue; // the keyring's own (encrypted) store
            if (file.open(QIODevice::ReadOnly))
                QVERIFY2(!file.readAll().contains(kKey.toUtf8()), qPrintable(file.fileName()));
        }
    }
};

QTEST_GUILESS_MAIN(ProviderFactoryTest)
#include "tst_providerfactory.moc"
