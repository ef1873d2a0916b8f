#pragma once

#include "metadata/AnalysisGateway.h"
#include "models/AIAnalysisSettings.h"

#include <QFuture>

#include <functional>

class AIAnalysisService;
class KeychainManager;
class OllamaService;

// Walks the chain an analysis would use (the local server or the cloud key, a
// selected model, the provider, its model list) and stops at the first broken
// link with the message that tells the user what to fix in Settings. Never
// fails; each failure of a service it asks becomes a not-ready answer.
class AIReadinessCheck
{
public:
    AIReadinessCheck(OllamaService &ollamaService, KeychainManager &keychain, AIAnalysisService &analysisService)
        : m_ollamaService(ollamaService), m_keychain(keychain), m_analysisService(analysisService)
    {
    }

    // Where the check reads the selected model each time it uses it (the
    // settings may change while it runs); called on the services' threads.
    using ModelReader = std::function<QString()>;

    // The provider is taken from `settings` as it is at the call; the model
    // from `selectedModel`, or from `settings` when there is no reader.
    QFuture<AnalysisReadiness> run(const AIAnalysisSettings &settings, ModelReader selectedModel = {});

private:
    OllamaService &m_ollamaService;
    KeychainManager &m_keychain;
    AIAnalysisService &m_analysisService;
};
