#pragma once

#include <QList>
#include <QString>

#include <optional>

// The vision service that analyses images. Its text is the stored value, the
// shown name and the keyring account name at once.
enum class LLMProviderType
{
    ollama,
    claude,
    openai,
    gemini
};

QString providerText(LLMProviderType provider);
std::optional<LLMProviderType> providerFromText(const QString &text);
QList<LLMProviderType> allProviders();

// A model's price class; the text is stored and shown.
enum class CostTier
{
    free,
    low,
    medium,
    high
};

QString costTierText(CostTier tier);
std::optional<CostTier> costTierFromText(const QString &text);
