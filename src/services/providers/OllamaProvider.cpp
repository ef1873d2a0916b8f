/*
 * Adapts the local model service to the provider interface. An analysis first tries the service's
 * cache, and on a miss it checks that the server answers and that the file exists, then calls
 * generate, parses the reply and caches it. Both paths format the result through answerText. The
 * model list maps each installed model to an LLMModel with a fixed context window and the free
 * tier.
 */
#include "services/providers/OllamaProvider.h"

#include "models/OllamaModel.h"
#include "services/OllamaAPIError.h"
#include "services/OllamaError.h"
#include "services/OllamaService.h"
#include "utilities/FutureChain.h"

#include <QFileInfo>

QString OllamaProvider::answerText(const QString &description, const QStringList &tags)
{
    // For example, description "A cat" with tags {"pet", "cat"} gives "A cat\n\nKeywords: pet,
    // cat". With no tags the description is returned unchanged.
    if (tags.isEmpty())
        return description;
    return description + QStringLiteral("\n\nKeywords: ") + tags.join(QStringLiteral(", "));
}

QFuture<QString> OllamaProvider::analyzeImage(const QString &imagePath, const QString &model, const QString &prompt,
                                              const CancellationToken::Ptr &cancellation)
{
    // A cache hit returns an already-finished future and never contacts the server, so the
    // cancellation token has no effect on that path.
    if (const std::optional<AnalysisResult> cached = m_service->cachedAnalysis(imagePath, model, prompt))
        return FutureChain::ready(answerText(cached->description, cached->tags));

    OllamaService *service = m_service;
    // The same token goes to the server check and to generate, so cancelling stops the chain at
    // either stage.
    return FutureChain::then(service->apiClient().isServerRunning(cancellation), [=](bool running) {
        if (!running)
            throw OllamaError::serverNotRunning();
        // Checked only after the server answers, so a stopped server is reported as
        // serverNotRunning even when the file is missing too.
        if (!QFileInfo::exists(imagePath))
            throw OllamaError::analysisFailed();
        return service->apiClient()
            .generate(model, prompt, imagePath, cancellation)
            .then(QtFuture::Launch::Sync, [=](QFuture<QString> done) {
                QString answer;
                // OllamaAPIError becomes networkError and keeps its text; any other failure of
                // generate becomes analysisFailed, so callers see only OllamaError here.
                try {
                    answer = done.result();
                } catch (const OllamaAPIError &error) {
                    throw OllamaError::networkError(error.errorDescription());
                } catch (...) {
                    throw OllamaError::analysisFailed();
                }
                const ModelAnswerParser::Parsed parsed = OllamaService::parseResponse(answer);
                const AnalysisResult result{parsed.description, parsed.tags, model, QDateTime::currentDateTime()};
                // The parsed description and tags are stored, not the formatted text; the cache
                // hit above formats them again with answerText.
                service->cacheAnalysis(imagePath, prompt, result);
                return answerText(result.description, result.tags);
            });
    });
}

QFuture<QList<LLMModel>> OllamaProvider::listModels()
{
    return m_service->listModels().then(QtFuture::Launch::Sync, [](const QList<OllamaModel> &installed) {
        QList<LLMModel> models;
        for (const OllamaModel &model : installed)
            models.append(LLMModel{model.id, model.name, model.name, LLMProviderType::ollama, model.isVisionModel(),
                                   kContextWindow, CostTier::free});
        return models;
    });
}

QFuture<bool> OllamaProvider::isAvailable()
{
    // Availability is only whether the server answers; whether the program is installed is not
    // checked here.
    return m_service->apiClient().isServerRunning();
}

QFuture<void> OllamaProvider::setAPIKey(const QString &)
{
    // Returns an already-finished future, so the factory can call this for every provider alike.
    return FutureChain::ready();
}
