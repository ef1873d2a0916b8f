#pragma once

#include "models/LLMProviderType.h"
#include "utilities/SerialExecutor.h"

#include <QFuture>

// The one reader and writer of the users' API keys, which live in the system
// keyring (Secret Service) and nowhere else: one item per cloud provider with
// the attributes service "com.quorvela.llm-api-keys" and account the
// provider's text. A serialised service: its four operations run one at a time
// on a worker of its own; failures are KeychainError.
class KeychainManager
{
public:
    static inline const QString defaultService = QStringLiteral("com.quorvela.llm-api-keys");

    // The process-wide instance, made on first use.
    static KeychainManager &shared();

    explicit KeychainManager(const QString &service = defaultService);
    virtual ~KeychainManager() = default;

    const QString &service() const { return m_service; }

    // Stores the key unchanged (blanks included), replacing an earlier one in
    // one step: a refused save keeps the key that was there. A key holding a
    // line break, NUL or another control character (tab aside) is refused
    // with invalidKey before the keyring is touched.
    virtual QFuture<void> saveAPIKey(const QString &key, LLMProviderType provider);
    // itemNotFound when there is none; unexpectedData when the stored bytes
    // are not UTF-8.
    virtual QFuture<QString> getAPIKey(LLMProviderType provider);
    // Succeeds when there was none.
    virtual QFuture<void> deleteAPIKey(LLMProviderType provider);
    // Never fails and never prompts: a locked item counts as none.
    virtual QFuture<bool> hasAPIKey(LLMProviderType provider);

    // Blocks until every call made so far has ended: the application waits
    // here while quitting, so no keyring call is still inside libsecret when
    // the program's static data is destroyed.
    void waitForIdle() { m_executor.waitForIdle(); }

private:
    QString m_service;
    SerialExecutor m_executor{QStringLiteral("com.quorvela.keyring")};
};
