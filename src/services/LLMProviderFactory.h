#pragma once

#include "models/LLMProviderType.h"
#include "services/providers/LLMProvider.h"

#include <QFuture>
#include <QHash>
#include <QMutex>

#include <memory>

class KeychainManager;
class OllamaProcessManager;
class OllamaService;

// Hands out the provider of a vision service: builds each once, gives a cloud
// provider the user's key from the keyring, and keeps the built providers so a
// batch is analysed by one provider object and the keyring is read once per
// provider. The preferences clear an entry when its key is saved or removed.
// A failed build (no key, an empty key, a keyring error) caches nothing and
// passes the error on unchanged. Callable from any thread.
class LLMProviderFactory
{
public:
    // `keychain` defaults to the process-wide one.
    LLMProviderFactory(OllamaProcessManager *processManager, OllamaService *ollamaService,
                       KeychainManager *keychain = nullptr);

    QFuture<std::shared_ptr<LLMProvider>> getProvider(LLMProviderType type);
    void clearCache(LLMProviderType type);

    OllamaProcessManager *processManager() const { return m_processManager; }
    OllamaService *ollamaService() const { return m_ollamaService; }

private:
    std::shared_ptr<LLMProvider> makeCloudProvider(LLMProviderType type) const;

    OllamaProcessManager *m_processManager;
    OllamaService *m_ollamaService;
    KeychainManager *m_keychain;
    QMutex m_mutex;
    QHash<LLMProviderType, std::shared_ptr<LLMProvider>> m_providerCache;
};
