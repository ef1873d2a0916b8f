/*
 * Maps providers and cost tiers to their texts and back. Each reverse lookup scans the cases and
 * compares them with the forward text, so a text must match exactly, including case and spacing. A
 * new case must be added both to the switch and to the scanned list.
 */
#include "models/LLMProviderType.h"

QString providerText(LLMProviderType provider)
{
    switch (provider) {
    case LLMProviderType::ollama:
        return QStringLiteral("Ollama (Local)");
    case LLMProviderType::claude:
        return QStringLiteral("Claude (Anthropic)");
    case LLMProviderType::openai:
        return QStringLiteral("OpenAI");
    case LLMProviderType::gemini:
        return QStringLiteral("Google Gemini");
    }
    // Only an out-of-range value gets here; its empty text matches no provider in
    // providerFromText.
    return {};
}

QList<LLMProviderType> allProviders()
{
    return {LLMProviderType::ollama, LLMProviderType::claude, LLMProviderType::openai, LLMProviderType::gemini};
}

std::optional<LLMProviderType> providerFromText(const QString &text)
{
    for (LLMProviderType provider : allProviders())
        if (providerText(provider) == text)
            return provider;
    return std::nullopt;
}

QString costTierText(CostTier tier)
{
    switch (tier) {
    case CostTier::free:
        return QStringLiteral("Free");
    case CostTier::low:
        return QStringLiteral("Low");
    case CostTier::medium:
        return QStringLiteral("Medium");
    case CostTier::high:
        return QStringLiteral("High");
    }
    return {};
}

std::optional<CostTier> costTierFromText(const QString &text)
{
    for (CostTier tier : {CostTier::free, CostTier::low, CostTier::medium, CostTier::high})
        if (costTierText(tier) == text)
            return tier;
    return std::nullopt;
}
