#include "services/KeychainManager.h"

#include "platform/SecretStore.h"
#include "services/KeychainError.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace {
// Whether every request can carry the key in a header as it was typed. A line
// break, NUL, escape or other control character (tab aside, which a header
// holds) would make each request fail later as an invalid key, or worse,
// split the header.
bool isCarriableKey(const QString &key)
{
    return std::none_of(key.cbegin(), key.cend(), [](QChar c) {
        return (c.category() == QChar::Other_Control && c != u'\t') || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
}
} // namespace

KeychainManager &KeychainManager::shared()
{
    static KeychainManager *instance = new KeychainManager;
    return *instance;
}

KeychainManager::KeychainManager(const QString &service) : m_service(service) {}

QFuture<void> KeychainManager::saveAPIKey(const QString &key, LLMProviderType provider)
{
    return m_executor.submit([service = m_service, key, provider] {
        if (!isCarriableKey(key))
            throw KeychainError::invalidKey();
        // A key that is not valid text (a lone surrogate) has no UTF-8 form.
        QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        const QByteArray bytes = encoder.encode(key);
        if (encoder.hasError())
            throw KeychainError::unexpectedData();
        const QString account = providerText(provider);
        const SecretStore::Status status =
            SecretStore::store(service, account, QStringLiteral("Quorvela API key: ") + account, bytes);
        if (!status.ok)
            throw KeychainError::unhandledError(status.code);
    });
}

QFuture<QString> KeychainManager::getAPIKey(LLMProviderType provider)
{
    return m_executor.submit([service = m_service, provider] {
        std::optional<QByteArray> secret;
        const SecretStore::Status status = SecretStore::lookup(service, providerText(provider), secret);
        if (!status.ok)
            throw KeychainError::unhandledError(status.code);
        if (!secret)
            throw KeychainError::itemNotFound();
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        const QString key = decoder.decode(*secret);
        if (decoder.hasError())
            throw KeychainError::unexpectedData();
        return key;
    });
}

QFuture<void> KeychainManager::deleteAPIKey(LLMProviderType provider)
{
    return m_executor.submit([service = m_service, provider] {
        const SecretStore::Status status = SecretStore::clear(service, providerText(provider));
        if (!status.ok)
            throw KeychainError::unhandledError(status.code);
    });
}

QFuture<bool> KeychainManager::hasAPIKey(LLMProviderType provider)
{
    return m_executor.submit(
        [service = m_service, provider] { return SecretStore::existsUnlocked(service, providerText(provider)); });
}
