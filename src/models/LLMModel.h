#pragma once

#include "models/LLMProviderType.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// A model that a vision service offers for selection.
struct LLMModel
{
    QString id;
    QString name;
    QString displayName;
    LLMProviderType provider = LLMProviderType::ollama;
    bool isVisionCapable = false;
    std::optional<int> contextWindow;
    std::optional<CostTier> costTier;

    // All seven fields.
    bool operator==(const LLMModel &) const = default;

    // The field names as keys, in field order; contextWindow and costTier are
    // left out when absent.
    QByteArray toJson() const;
    // The five other keys are required; a provider or tier text must be one of
    // the known texts.
    static std::optional<LLMModel> fromJson(const QByteArray &json);
};

size_t qHash(const LLMModel &model, size_t seed = 0);

// The order of the model pickers: vision-capable models first, then by display
// name (code point order, case-sensitive); stable.
void sortModelsVisionFirst(QList<LLMModel> &models);
