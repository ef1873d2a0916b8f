#pragma once

#include "services/providers/LLMProvider.h"

class OllamaService;

// The local model server as a vision provider. It consults the service's
// analysis cache, tests the server, sends the image through the service's HTTP
// client and answers with the description, followed by "\n\nKeywords: " and
// the tags when there are any. Needs no key. Failures are OllamaError.
class OllamaProvider : public LLMProvider
{
public:
    explicit OllamaProvider(OllamaService *service) : m_service(service) {}

    QString name() const override { return QStringLiteral("Ollama (Local)"); }
    bool requiresAPIKey() const override { return false; }
    bool supportsLocalModels() const override { return true; }
    QFuture<QString> analyzeImage(const QString &imagePath, const QString &model, const QString &prompt,
                                  const CancellationToken::Ptr &cancellation = {}) override;
    QFuture<QList<LLMModel>> listModels() override;
    QFuture<bool> isAvailable() override;
    // The local server needs no key: ignored.
    QFuture<void> setAPIKey(const QString &key) override;

    static constexpr int kContextWindow = 4096;

    // The answer text of a result: the description alone, or with the tags.
    static QString answerText(const QString &description, const QStringList &tags);

private:
    OllamaService *m_service;
};
