#pragma once

#include "services/providers/CloudProvider.h"

// OpenAI's Chat Completions interface for the analysis and its Models
// interface for the model list, which is named, rated and sorted here, with a
// built-in list of three models to fall back on. Unlike the other cloud
// providers it logs its failures (never the key: texts from the service are
// masked first).
class OpenAIProvider : public CloudProvider
{
public:
    explicit OpenAIProvider(const QUrl &baseURL);

    static constexpr const char *chatCompletionsPath = "/v1/chat/completions";
    static constexpr const char *modelsPath = "/v1/models";

    QString name() const override { return QStringLiteral("OpenAI"); }
    QFuture<QString> analyzeImage(const QString &imagePath, const QString &model, const QString &prompt,
                                  const CancellationToken::Ptr &cancellation = {}) override;
    // Never fails: any failure of the fetch gives the fallback list.
    QFuture<QList<LLMModel>> listModels() override;
    QFuture<QList<LLMModel>> fetchModelsFromAPI();

    static QString modelDisplayName(const QString &identifier);
    static std::optional<CostTier> modelCostTier(const QString &identifier);
    static std::optional<int> modelContextWindow(const QString &identifier);
    static bool modelIsVisionCapable(const QString &identifier);
    static QList<LLMModel> fallbackModels();
};
