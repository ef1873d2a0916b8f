/*
 * Turns each error kind into the text shown to the user and a recovery suggestion. The model,
 * message or wrapped error text kept in the payload is spliced into the description for the kinds
 * that carry one; every suggestion is fixed per kind and never reads the payload.
 */
#include "services/providers/LLMProviderError.h"

QString LLMProviderError::errorDescription() const
{
    // Only modelAccessDenied, unsupportedParameter, networkError, serverError and invalidResponse
    // use the payload, and the rest return fixed sentences. For example,
    // modelAccessDenied("gpt-4") gives "Access denied to model 'gpt-4'".
    switch (m_kind) {
    case Kind::modelAccessDenied:
        return QStringLiteral("Access denied to model '") + m_payload + u'\'';
    case Kind::unsupportedParameter:
        return QStringLiteral("Unsupported parameter: ") + m_payload;
    case Kind::networkError:
        return QStringLiteral("Network error: ") + m_payload;
    case Kind::serverError:
        return QStringLiteral("Server error: ") + m_payload;
    case Kind::missingAPIKey:
        return QStringLiteral("API key not configured");
    case Kind::invalidAPIKey:
        return QStringLiteral("Invalid API key");
    case Kind::rateLimitExceeded:
        return QStringLiteral("API rate limit exceeded");
    case Kind::insufficientCredits:
        return QStringLiteral("Insufficient API credits");
    case Kind::invalidResponse:
        // An empty reason gives the bare sentence. A reason such as "no choices" gives "Invalid
        // response from API: no choices".
        return m_payload.isEmpty() ? QStringLiteral("Invalid response from API")
                                   : QStringLiteral("Invalid response from API: ") + m_payload;
    case Kind::modelNotSupported:
        return QStringLiteral("Model not supported");
    case Kind::imageTooLarge:
        return QStringLiteral("Image file is too large");
    }
    // Reached only when m_kind holds a value outside the enumerators, since every enumerator
    // returns above; the caller then gets an empty description.
    return {};
}

QString LLMProviderError::recoverySuggestion() const
{
    // The rate-limit and credit cases point the user to the local provider, because neither can be
    // cleared by retrying the same cloud request at once.
    switch (m_kind) {
    case Kind::modelAccessDenied:
        return QStringLiteral("Your API key doesn't have access to this model. Please select a different model in "
                              "Settings or upgrade your OpenAI account tier.");
    case Kind::unsupportedParameter:
        return QStringLiteral("This model doesn't support certain parameters we're using. Please try a different "
                              "model like gpt-4o or gpt-4o-mini.");
    case Kind::networkError:
        return QStringLiteral("Please check your internet connection and try again.");
    case Kind::serverError:
        return QStringLiteral("Please try again later.");
    case Kind::missingAPIKey:
        return QStringLiteral("Please add your API key in Settings.");
    case Kind::invalidAPIKey:
        return QStringLiteral("Please check your API key and try again.");
    case Kind::rateLimitExceeded:
        return QStringLiteral("Please try again later or switch to Ollama (local).");
    case Kind::insufficientCredits:
        return QStringLiteral("Please add credits to your account or switch to Ollama (local).");
    case Kind::invalidResponse:
        return QStringLiteral("Please try again or contact support if the issue persists.");
    case Kind::modelNotSupported:
        return QStringLiteral("Please select a different model.");
    case Kind::imageTooLarge:
        return QStringLiteral("Please use a smaller image file.");
    }
    // Same out-of-range fallback as in errorDescription: an empty suggestion.
    return {};
}
