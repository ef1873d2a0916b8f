#include "services/KeychainError.h"
#include "services/KeychainManager.h"
#include "support/FutureWait.h"

#include <QtTest>

// Runs on a private bus that can activate nothing (see
// run-on-empty-bus.sh): no Secret Service exists. Every call fails
// with a keyring error, at once, and no key is written anywhere else.
class KeychainWithoutServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyCallFailsWithAKeyringError()
    {
        KeychainManager &keys = KeychainManager::shared();
        QFuture<void> saved = keys.saveAPIKey(QStringLiteral("sk-never-stored"), LLMProviderType::openai);
        QVERIFY(waitFor(saved));
        const std::optional<KeychainError> saveError = failureOf<KeychainError>(saved);
        QVERIFY(saveError.has_value());
        QCOMPARE(saveError->kind(), KeychainError::Kind::unhandledError);
        QVERIFY(saveError->errorDescription().startsWith(QStringLiteral("Keyring error (status: ")));
        QVERIFY(saveError->status() != 0);

        QFuture<QString> read = keys.getAPIKey(LLMProviderType::openai);
        QVERIFY(waitFor(read));
        QCOMPARE(failureOf<KeychainError>(read)->kind(), KeychainError::Kind::unhandledError);

        QFuture<void> deleted = keys.deleteAPIKey(LLMProviderType::openai);
        QVERIFY(waitFor(deleted));
        QCOMPARE(failureOf<KeychainError>(deleted)->kind(), KeychainError::Kind::unhandledError);

        QFuture<bool> has = keys.hasAPIKey(LLMProviderType::openai);
        QVERIFY(waitFor(has));
        QVERIFY(!has.result());
    }

    void noFileFallback()
    {
        // Nothing under the temporary home holds the key.
        QDirIterator files(QDir::homePath() + QStringLiteral("/.."), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                QVERIFY2(!file.readAll().contains("sk-never-stored"), qPrintable(file.fileName()));
        }
    }
};

QTEST_GUILESS_MAIN(KeychainWithoutServiceTest)
#include "tst_keychainwithoutservice.moc"
