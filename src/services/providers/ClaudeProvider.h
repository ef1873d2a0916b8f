#pragma once

#include "services/providers/CloudProvider.h"

// Anthropic's Messages interface: one photo and the prompt in one request; the
// answer is the text of the first content block. The model list is built in.
class ClaudeProvider : public CloudProvider
{
public:
    // `baseURL`: the service's address (the setting, by default the public one).
    explicit ClaudeProvider(const QUrl &baseURL);

    static inline const QString apiVersion = QStringLiteral("2023-06-01");
    static constexpr const char *messagesPath = "/v1/messages";

    QString name() const override { return QStringLiteral("Claude (Anthropic)"); }
    QFuture<QString> analyzeImage(const QString &imagePath, const QString &model, const QString &prompt,
                                  const CancellationToken::Ptr &cancellation = {}) override;
    QFuture<QList<LLMModel>> listModels() override;

    static QList<LLMModel> builtInModels();
};
