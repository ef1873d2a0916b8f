/*
 * Hands out one provider object per service type, kept in a mutex-guarded cache. A cached entry is
 * returned as a ready future. An Ollama provider is built and cached under the lock with no key. A
 * cloud provider is built outside the lock, its key is read from the keychain, and it is cached
 * only in the continuation after setAPIKey. clearCache drops an entry so the next request builds a
 * new provider and rereads the key.
 */
#include "services/LLMProviderFactory.h"

#include "platform/ServiceAddresses.h"
#include "services/KeychainManager.h"
#include "services/providers/ClaudeProvider.h"
#include "services/providers/GeminiProvider.h"
#include "services/providers/OllamaProvider.h"
#include "services/providers/OpenAIProvider.h"
#include "utilities/FutureChain.h"

LLMProviderFactory::LLMProviderFactory(OllamaProcessManager *processManager, OllamaService *ollamaService,
                                       KeychainManager *keychain)
    : m_processManager(processManager), m_ollamaService(ollamaService),
      m_keychain(keychain ? keychain : &KeychainManager::shared())
{
}

std::shared_ptr<LLMProvider> LLMProviderFactory::makeCloudProvider(LLMProviderType type) const
{
    switch (type) {
    case LLMProviderType::claude:
        return std::make_shared<ClaudeProvider>(ServiceAddresses::address(ServiceAddresses::anthropicKey));
    case LLMProviderType::openai:
        return std::make_shared<OpenAIProvider>(ServiceAddresses::address(ServiceAddresses::openAIKey));
    case LLMProviderType::gemini:
        return std::make_shared<GeminiProvider>(ServiceAddresses::address(ServiceAddresses::geminiKey));
    // Ollama is handled in getProvider before this is reached, so it yields null here.
    case LLMProviderType::ollama:
        break;
    }
    return nullptr;
}

QFuture<std::shared_ptr<LLMProvider>> LLMProviderFactory::getProvider(LLMProviderType type)
{
    {
        QMutexLocker lock(&m_mutex);
        if (const auto found = m_providerCache.constFind(type); found != m_providerCache.constEnd())
            return FutureChain::ready(*found);
        if (type == LLMProviderType::ollama) {
            auto provider = std::make_shared<OllamaProvider>(m_ollamaService);
            m_providerCache.insert(type, provider);
            return FutureChain::ready(std::shared_ptr<LLMProvider>(provider));
        }
    }
    // With the lock released, two concurrent misses for one type each build a provider; the later
    // insert replaces the earlier.
    std::shared_ptr<LLMProvider> provider = makeCloudProvider(type);
    QFuture<QString> key = m_keychain->getAPIKey(type);
    QFuture<void> keyed =
        FutureChain::then(key, [provider](const QString &apiKey) { return provider->setAPIKey(apiKey); });
    // Captures `this`, so the factory must outlive the returned future.
    return FutureChain::then(keyed, [this, type, provider] {
        QMutexLocker lock(&m_mutex);
        m_providerCache.insert(type, provider);
        return FutureChain::ready(provider);
    });
}

void LLMProviderFactory::clearCache(LLMProviderType type)
{
    QMutexLocker lock(&m_mutex);
    m_providerCache.remove(type);
}
