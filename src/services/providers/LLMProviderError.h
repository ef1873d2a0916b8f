#pragma once

#include "utilities/LocalizedError.h"

// The failures of the cloud providers and of the provider factory, each with
// its text and its recovery suggestion.
class LLMProviderError : public LocalizedError
{
public:
    enum class Kind
    {
        modelAccessDenied,
        unsupportedParameter,
        networkError,
        serverError,
        missingAPIKey,
        invalidAPIKey,
        rateLimitExceeded,
        insufficientCredits,
        invalidResponse,
        modelNotSupported,
        imageTooLarge
    };

    static LLMProviderError modelAccessDenied(const QString &model) { return {Kind::modelAccessDenied, model}; }
    static LLMProviderError unsupportedParameter(const QString &message)
    {
        return {Kind::unsupportedParameter, message};
    }
    // Wraps another error by its text.
    static LLMProviderError networkError(const QString &underlyingDescription)
    {
        return {Kind::networkError, underlyingDescription};
    }
    static LLMProviderError serverError(const QString &message) { return {Kind::serverError, message}; }
    static LLMProviderError missingAPIKey() { return {Kind::missingAPIKey, {}}; }
    static LLMProviderError invalidAPIKey() { return {Kind::invalidAPIKey, {}}; }
    static LLMProviderError rateLimitExceeded() { return {Kind::rateLimitExceeded, {}}; }
    static LLMProviderError insufficientCredits() { return {Kind::insufficientCredits, {}}; }
    // `reason`, when given, says what was wrong with the answer.
    static LLMProviderError invalidResponse(const QString &reason = {}) { return {Kind::invalidResponse, reason}; }
    static LLMProviderError modelNotSupported() { return {Kind::modelNotSupported, {}}; }
    static LLMProviderError imageTooLarge() { return {Kind::imageTooLarge, {}}; }

    Kind kind() const { return m_kind; }
    // The payload: model, message or the wrapped error's text; empty otherwise.
    const QString &payload() const { return m_payload; }

    QString errorDescription() const override;
    QString recoverySuggestion() const override;
    QV_LOCALIZED_ERROR(LLMProviderError)

private:
    LLMProviderError(Kind kind, const QString &payload) : m_kind(kind), m_payload(payload) {}
    Kind m_kind;
    QString m_payload;
};
