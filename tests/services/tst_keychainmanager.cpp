/*
 * Checks the shared KeychainManager against a live Secret Service, and `init` clears every
 * provider's key before each test. Each save, read, check and delete returns a future, which
 * `ready` blocks on. Two helpers use libsecret directly: `itemCount` counts the stored items, and
 * `lockDefaultCollection` locks the keyring. One test writes raw bytes through SecretStore to act
 * as another client.
 */
#include "platform/SecretStore.h"
#include "services/KeychainError.h"
#include "services/KeychainManager.h"
#include "support/FutureWait.h"

#include <QtTest>

#include <libsecret/secret.h>

// Runs on a private bus with a throw-away unlocked GNOME Keyring (see
// run-with-keyring.sh).
namespace {
// The direct libsecret lookups pair this service name with the provider text as the account, the
// same attributes the tests expect the manager to write.
const QString kService = KeychainManager::defaultService;

// How many items carry the attributes of a provider's key, locked or not.
int itemCount(LLMProviderType provider)
{
    GError *error = nullptr;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    // With no service connection the count is -1, so a check expecting 0 or 1 fails instead of
    // passing.
    if (!service)
        return -1;
    // The table has no destroy functions and only borrows its strings, so serviceText and account
    // must live until the search below has returned.
    GHashTable *attributes = g_hash_table_new(g_str_hash, g_str_equal);
    const QByteArray serviceText = kService.toUtf8();
    const QByteArray account = providerText(provider).toUtf8();
    g_hash_table_insert(attributes, const_cast<char *>("service"), const_cast<char *>(serviceText.constData()));
    g_hash_table_insert(attributes, const_cast<char *>("account"), const_cast<char *>(account.constData()));
    // SECRET_SEARCH_ALL without SECRET_SEARCH_UNLOCK also returns locked items and never unlocks
    // them. This is why a locked item still counts as 1.
    GList *items = secret_service_search_sync(service, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
    const int count = int(g_list_length(items));
    // Each listed item holds its own reference, and freeing the list drops that reference.
    g_list_free_full(items, g_object_unref);
    g_hash_table_unref(attributes);
    g_object_unref(service);
    return count;
}

// Reports true only when libsecret says it locked something. Callers can then rely on later reads
// meeting a locked item.
bool lockDefaultCollection()
{
    GError *error = nullptr;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
    if (!service)
        return false;
    SecretCollection *collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    bool locked = false;
    if (collection) {
        GList *objects = g_list_append(nullptr, collection);
        // The call returns how many objects were locked, so with the one collection in the list, a
        // value above 0 means that collection.
        locked = secret_service_lock_sync(service, objects, nullptr, nullptr, &error) > 0;
        g_list_free(objects);
        g_object_unref(collection);
    }
    if (error)
        g_error_free(error);
    g_object_unref(service);
    return locked;
}

// Blocks until the future is done. It returns the result, or for a void future only waits.
template <typename T> T ready(const QFuture<T> &future)
{
    QFuture<T> copy = future;
    copy.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return copy.result();
}
} // namespace

class KeychainManagerTest : public QObject
{
    Q_OBJECT
    KeychainManager &keys() { return KeychainManager::shared(); }

private Q_SLOTS:
    void init()
    {
        // This also works on an empty keyring, because deleting a missing key succeeds.
        for (LLMProviderType provider : allProviders())
            ready(keys().deleteAPIKey(provider));
    }

    void sharedInstanceUsesTheApplicationService()
    {
        QCOMPARE(&KeychainManager::shared(), &keys());
        QCOMPARE(keys().service(), QStringLiteral("com.quorvela.llm-api-keys"));
    }

    void savingTwiceKeepsOneItemWithTheNewKey()
    {
        ready(keys().saveAPIKey(QStringLiteral("first"), LLMProviderType::openai));
        ready(keys().saveAPIKey(QStringLiteral("second"), LLMProviderType::openai));
        QCOMPARE(ready(keys().getAPIKey(LLMProviderType::openai)), QStringLiteral("second"));
        // The second save replaced the first item instead of adding a second one under the same
        // attributes.
        QCOMPARE(itemCount(LLMProviderType::openai), 1);
        // Each provider has its own item.
        QCOMPARE(failureText(keys().getAPIKey(LLMProviderType::claude)),
                 QStringLiteral("API key not found in the keyring"));
        QVERIFY(ready(keys().hasAPIKey(LLMProviderType::openai)));
        QVERIFY(!ready(keys().hasAPIKey(LLMProviderType::gemini)));
    }

    void keysAreStoredUnchanged_data()
    {
        QTest::addColumn<QString>("key");
        // These rows cover padding that a trim would drop, multibyte UTF-8 including a four-byte
        // emoji, and the empty string.
        QTest::newRow("blank-padded") << QStringLiteral("  sk-padded \t");
        QTest::newRow("non-ASCII") << QStringLiteral("schlüssel-日本-🔑");
        QTest::newRow("empty") << QString();
    }
    void keysAreStoredUnchanged()
    {
        QFETCH(QString, key);
        ready(keys().saveAPIKey(key, LLMProviderType::gemini));
        QCOMPARE(ready(keys().getAPIKey(LLMProviderType::gemini)), key);
    }

    void deletingAMissingKeySucceeds()
    {
        // With no item stored, the delete still finishes without any failure.
        QFuture<void> deleted = keys().deleteAPIKey(LLMProviderType::claude);
        deleted.waitForFinished();
        QCOMPARE(failureText(deleted), QString());
        ready(keys().saveAPIKey(QStringLiteral("k"), LLMProviderType::claude));
        ready(keys().deleteAPIKey(LLMProviderType::claude));
        QCOMPARE(failureOf<KeychainError>(keys().getAPIKey(LLMProviderType::claude))->kind(),
                 KeychainError::Kind::itemNotFound);
        QVERIFY(!ready(keys().hasAPIKey(LLMProviderType::claude)));
    }

    void bytesThatAreNotUtf8AreUnexpectedData()
    {
        // Another client may store any bytes under the same attributes.
        const SecretStore::Status stored = SecretStore::store(kService, providerText(LLMProviderType::openai),
                                                              QStringLiteral("x"), QByteArray("\xff\xfe key", 6));
        // The item now holds bytes that are not valid UTF-8, under the same attributes the manager
        // reads.
        QVERIFY(stored.ok);
        QCOMPARE(failureText(keys().getAPIKey(LLMProviderType::openai)),
                 QStringLiteral("Unexpected data format in the keyring"));
    }

    void aRefusedSaveKeepsTheOldKey()
    {
        ready(keys().saveAPIKey(QStringLiteral("old-key"), LLMProviderType::claude));
        // A lone surrogate has no UTF-8 form: the save is refused before the
        // keyring is touched.
        const QString broken = QStringLiteral("new") + QChar(0xD800);
        QFuture<void> refused = keys().saveAPIKey(broken, LLMProviderType::claude);
        QCOMPARE(failureOf<KeychainError>(refused)->kind(), KeychainError::Kind::unexpectedData);
        QCOMPARE(ready(keys().getAPIKey(LLMProviderType::claude)), QStringLiteral("old-key"));
    }

    void keysNoRequestCanCarryAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("line feed") << QStringLiteral("sk-abc\n");
        QTest::newRow("carriage return inside") << QStringLiteral("sk-a\rbc");
        // The NUL is added as a QChar so that the stored string keeps it, with "tail" after it.
        QTest::newRow("NUL") << QStringLiteral("sk-abc") + QChar(0) + QStringLiteral("tail");
        QTest::newRow("escape") << QStringLiteral("\x1b[31msk-abc");
        QTest::newRow("delete") << QStringLiteral("sk-\x7f");
        // U+2028 is outside ASCII, so this row shows the refusal is not limited to ASCII control
        // characters.
        QTest::newRow("line separator") << QStringLiteral("sk-abc\u2028");
    }
    void keysNoRequestCanCarryAreRefused()
    {
        QFETCH(QString, key);
        ready(keys().saveAPIKey(QStringLiteral("old-key"), LLMProviderType::openai));
        // Such a key would only fail later, in every request, as an invalid
        // key: it is refused at once, and the key saved before stays.
        QFuture<void> refused = keys().saveAPIKey(key, LLMProviderType::openai);
        QCOMPARE(failureText(refused), QStringLiteral("Invalid API key"));
        QCOMPARE(failureOf<KeychainError>(refused)->kind(), KeychainError::Kind::invalidKey);
        QCOMPARE(ready(keys().getAPIKey(LLMProviderType::openai)), QStringLiteral("old-key"));
    }

    void errorTexts()
    {
        // The status number appears in the text as given.
        QCOMPARE(KeychainError::unhandledError(-25299).errorDescription(),
                 QStringLiteral("Keyring error (status: -25299)"));
        QCOMPARE(KeychainError::duplicateItem().errorDescription(),
                 QStringLiteral("API key already exists in the keyring"));
    }

    // Last: the collection stays locked afterwards.
    void aLockedItemCountsAsNoneWithoutAPrompt()
    {
        ready(keys().saveAPIKey(QStringLiteral("locked-key"), LLMProviderType::gemini));
        QVERIFY(ready(keys().hasAPIKey(LLMProviderType::gemini)));
        // If the lock fails, the test stops here instead of reading an unlocked item.
        QVERIFY(lockDefaultCollection());
        // The search asks for no unlock, so it answers at once with no.
        QFuture<bool> has = keys().hasAPIKey(LLMProviderType::gemini);
        QVERIFY(waitFor(has));
        QVERIFY(!has.result());
        // The item still exists, so the false answer above comes from the lock and not from a
        // deletion.
        QCOMPARE(itemCount(LLMProviderType::gemini), 1);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(KeychainManagerTest)
#include "tst_keychainmanager.moc"
