/*
 * Decides whether image analysis can run with the current settings, and answers with a flag and a
 * message for the user. Ollama must be installed and its server running; a cloud provider needs a
 * key in the keychain. Both then need a selected model, a provider factory, a provider that is
 * built and available, and the selected model among the analysis service's listed models. Each
 * failed step is logged and becomes a not-ready result. Failed futures are absorbed by orElse, so
 * the returned future is not failed by any of the awaited futures.
 */
#include "state/AIReadinessCheck.h"

#include "models/InstallationStatus.h"
#include "platform/LogError.h"
#include "services/AIAnalysisService.h"
#include "services/KeychainManager.h"
#include "services/LLMProviderFactory.h"
#include "services/OllamaService.h"
#include "utilities/FutureChain.h"
#include "utilities/LocalizedError.h"

namespace {
constexpr const char *checkName = "checkAIAnalysisReadiness()";

// Every step is logged under the Ollama category with the same function name, whatever the
// provider.
void logStep(const QString &message)
{
    ::logError(message, LogCategory::Ollama, __FILE__, checkName, __LINE__);
}

// Logs the short line for maintainers and returns not-ready with the longer message meant for the
// user.
AnalysisReadiness notReady(const QString &logLine, const QString &message)
{
    logStep(logLine);
    return {false, message};
}

// The future's value, or `fallback` when it failed.
template <typename T> QFuture<T> orElse(QFuture<T> future, T fallback)
{
    // Takes the whole future so that result() rethrows inside the try, letting the fallback
    // replace any failure.
    return future.then(QtFuture::Launch::Sync, [fallback](QFuture<T> done) {
        try {
            return done.result();
        } catch (...) {
            return fallback;
        }
    });
}

QFuture<AnalysisReadiness> ready(AnalysisReadiness value)
{
    return FutureChain::ready(std::move(value));
}
} // namespace

QFuture<AnalysisReadiness> AIReadinessCheck::run(const AIAnalysisSettings &settings, ModelReader selectedModel)
{
    const LLMProviderType provider = settings.selectedProvider;
    const QString providerName = providerText(provider);
    // Without a reader, the settings' model is captured now. A given reader is called twice, once
    // for the empty test and again when matching listed models, so both reads see the model
    // current at that moment.
    if (!selectedModel)
        selectedModel = [model = settings.selectedModel] { return model; };
    AIAnalysisService *analysis = &m_analysisService;

    // Steps 3 to 9, once the provider's own prerequisite holds.
    auto afterPrerequisite = [=]() -> QFuture<AnalysisReadiness> {
        if (selectedModel().isEmpty())
            return ready(notReady(QStringLiteral("No model selected"),
                                  QStringLiteral("No model selected. Please select a model in Settings.")));
        const AnalysisReadiness providerNotReady{false, providerName +
                                                            QStringLiteral(" is not ready. Please check Settings.")};
        auto providerFailed = [=] {
            logStep(QStringLiteral("Provider ") + providerName + QStringLiteral(" is not ready"));
            return ready(providerNotReady);
        };
        LLMProviderFactory *factory = analysis->providerFactory();
        // A missing factory gives the same not-ready result as an unavailable provider.
        if (!factory)
            return providerFailed();
        // A factory failure becomes a null provider, and a null provider counts as unavailable.
        QFuture<std::shared_ptr<LLMProvider>> built =
            orElse(factory->getProvider(provider), std::shared_ptr<LLMProvider>());
        QFuture<bool> available = FutureChain::then(built, [](std::shared_ptr<LLMProvider> found) {
            return found ? orElse(found->isAvailable(), false) : FutureChain::ready(false);
        });
        return FutureChain::then(available, [=](bool isAvailable) -> QFuture<AnalysisReadiness> {
            if (!isAvailable)
                return providerFailed();
            return analysis->availableModels(provider).then(
                QtFuture::Launch::Sync, [=](QFuture<QList<LLMModel>> listed) -> AnalysisReadiness {
                    QList<LLMModel> models;
                    try {
                        // A listing failure has its own message, separate from the provider being
                        // unavailable.
                        models = listed.result();
                    } catch (...) {
                        return notReady(QStringLiteral("Error checking models: ") +
                                            describeError(std::current_exception()),
                                        QStringLiteral("Unable to verify model availability. Please check Settings."));
                    }
                    const QString model = selectedModel();
                    // Matched by name, and the first match wins. A model without vision support is
                    // only logged and still counts as ready.
                    for (const LLMModel &candidate : models) {
                        if (candidate.name != model)
                            continue;
                        if (!candidate.isVisionCapable)
                            logStep(QStringLiteral("Selected model '") + model +
                                    QStringLiteral("' is not vision-capable. Image analysis may not work correctly."));
                        return {true, std::nullopt};
                    }
                    // Reached when no listed model has the selected name, an empty list included.
                    return notReady(QStringLiteral("Selected model '") + model + QStringLiteral("' not found"),
                                    QStringLiteral("Selected model '") + model +
                                        QStringLiteral("' not found. Please select a different model in Settings."));
                });
        });
    };

    if (provider == LLMProviderType::ollama) {
        OllamaService *ollama = &m_ollamaService;
        // A failed installation check counts as not installed.
        QFuture<bool> installed = orElse(
            m_ollamaService.checkInstallation().then(
                QtFuture::Launch::Sync,
                [](const InstallationStatus &status) { return status.kind == InstallationStatus::Kind::installed; }),
            false);
        return FutureChain::then(installed, [=](bool isInstalled) -> QFuture<AnalysisReadiness> {
            if (!isInstalled)
                return ready(notReady(QStringLiteral("Ollama not installed"),
                                      QStringLiteral("Ollama is not installed. Please install it in Settings.")));
            return FutureChain::then(
                orElse(ollama->apiClient().isServerRunning(), false), [=](bool running) -> QFuture<AnalysisReadiness> {
                    if (!running)
                        return ready(
                            notReady(QStringLiteral("Ollama server not running"),
                                     QStringLiteral("Ollama server is not running. Please start it in Settings.")));
                    return afterPrerequisite();
                });
        });
    }
    return FutureChain::then(
        orElse(m_keychain.hasAPIKey(provider), false), [=](bool hasKey) -> QFuture<AnalysisReadiness> {
            if (!hasKey)
                return ready(notReady(QStringLiteral("API key not configured for ") + providerName,
                                      QStringLiteral("API key not configured for ") + providerName +
                                          QStringLiteral(". Please add your API key in Settings.")));
            return afterPrerequisite();
        });
}
