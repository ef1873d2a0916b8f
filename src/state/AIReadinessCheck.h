#pragma once

#include "metadata/AnalysisGateway.h"
#include "models/AIAnalysisSettings.h"

#include <QFuture>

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

    // `settings` is taken as it is at the call.
    QFuture<AnalysisReadiness> run(const AIAnalysisSettings &settings);

private:
    OllamaService &m_ollamaService;
    KeychainManager &m_keychain;
    AIAnalysisService &m_analysisService;
};
