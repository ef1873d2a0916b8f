#pragma once

#include "models/LLMProviderType.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The user's AI analysis settings; copied into every analysis.
struct AIAnalysisSettings
{
    static const QString defaultPrompt;

    bool enabled = true;
    bool automaticMode = false;
    LLMProviderType selectedProvider = LLMProviderType::ollama;
    QString selectedModel = QStringLiteral("llava:latest");
    QString customPrompt = defaultPrompt;
    bool saveToMarkdown = true;
    bool writeToImageMetadata = false;
    bool skipExistingAnalysis = true;
    // Stored with the others; the side file is always named "index.md".
    QString markdownFilename = QStringLiteral("index.md");

    bool operator==(const AIAnalysisSettings &) const = default;

    // Compact JSON with the nine keys in their fixed order.
    QByteArray toJson() const;
    // All nine keys are required, with the right JSON types and a known
    // provider text; anything else rejects the whole value.
    static std::optional<AIAnalysisSettings> fromJson(const QByteArray &json);
};
