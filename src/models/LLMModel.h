#pragma once

#include "models/LLMProviderType.h"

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

    bool operator==(const LLMModel &) const = default;
};
