#pragma once

#include "services/providers/CloudProvider.h"

// Google Gemini's generateContent interface: one photo and the prompt in one
// request; the answer is the text of the first part of the first candidate.
// The key travels in the "x-goog-api-key" header, never in the address, and
// the model id is percent-encoded as one path segment. The model list is
// built in.
class GeminiProvider : public CloudProvider
{
public:
    explicit GeminiProvider(const QUrl &baseURL);

    static constexpr const char *modelsPath = "/v1beta/models";

    QString name() const override { return QStringLiteral("Google Gemini"); }
    QFuture<QString> analyzeImage(const QString &imagePath, const QString &model, const QString &prompt,
                                  const CancellationToken::Ptr &cancellation = {}) override;
    QFuture<QList<LLMModel>> listModels() override;

    // The generateContent address of a model (no key in it).
    QUrl generateContentURL(const QString &model) const;

    static QList<LLMModel> builtInModels();
};
