/*
 * Carries one failure of the HTTP client for the local model server as a kind plus an optional
 * text payload, built only through the static factories because the constructor is private.
 * errorDescription turns the pair into the message shown to the user, putting a fixed prefix
 * before the payload for the kinds that carry one.
 */
#pragma once

#include "utilities/LocalizedError.h"

// The failures of the local model server's HTTP client.
class OllamaAPIError : public LocalizedError
{
public:
    enum class Kind
    {
        networkError,
        serverError,
        invalidURL,
        invalidResponse,
        encodingError,
        imageLoadError
    };

    static OllamaAPIError networkError(const QString &underlyingDescription)
    {
        return {Kind::networkError, underlyingDescription};
    }
    static OllamaAPIError serverError(const QString &message) { return {Kind::serverError, message}; }
    // Kinds without text pass an empty payload, which errorDescription never reads for them.
    static OllamaAPIError invalidURL() { return {Kind::invalidURL, {}}; }
    // `reason`, when given, says what was wrong with the answer.
    static OllamaAPIError invalidResponse(const QString &reason = {}) { return {Kind::invalidResponse, reason}; }
    static OllamaAPIError encodingError() { return {Kind::encodingError, {}}; }
    static OllamaAPIError imageLoadError() { return {Kind::imageLoadError, {}}; }

    Kind kind() const { return m_kind; }
    const QString &payload() const { return m_payload; }

    QString errorDescription() const override
    {
        switch (m_kind) {
        case Kind::networkError:
            return QStringLiteral("Connection error: ") + m_payload;
        case Kind::serverError:
            return QStringLiteral("Ollama server error: ") + m_payload;
        case Kind::invalidURL:
            return QStringLiteral("Invalid Ollama API URL");
        case Kind::invalidResponse:
            // An empty reason gives the bare message; invalidResponse("missing field") reads
            // "Invalid response from Ollama server: missing field".
            return m_payload.isEmpty() ? QStringLiteral("Invalid response from Ollama server")
                                       : QStringLiteral("Invalid response from Ollama server: ") + m_payload;
        case Kind::encodingError:
            return QStringLiteral("Failed to encode image to JPEG");
        case Kind::imageLoadError:
            return QStringLiteral("Failed to decode image file");
        }
        // Reached only for a value outside the enumerators, such as one made by a cast; every
        // listed kind returns inside the switch.
        return {};
    }
    QV_LOCALIZED_ERROR(OllamaAPIError)

private:
    OllamaAPIError(Kind kind, const QString &payload) : m_kind(kind), m_payload(payload) {}
    Kind m_kind;
    QString m_payload;
};
