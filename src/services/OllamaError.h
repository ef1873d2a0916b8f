/*
 * Represents a failure of the local server's service or installer as a kind and a text payload,
 * created through static factories because the constructor is private. Only installationFailed and
 * networkError put their payload into the message; the other kinds map to fixed sentences that
 * tell the user what to do in the settings.
 */
#pragma once

#include "utilities/LocalizedError.h"

// The failures of the local model server's service and of its provider.
class OllamaError : public LocalizedError
{
public:
    enum class Kind
    {
        installationFailed,
        networkError,
        notInstalled,
        serverNotRunning,
        modelNotFound,
        analysisFailed
    };

    // The payload follows "Installation failed: ", so callers pass only the cause, such as
    // "Checksum mismatch".
    static OllamaError installationFailed(const QString &message) { return {Kind::installationFailed, message}; }
    // Wraps another error by its text.
    static OllamaError networkError(const QString &underlyingDescription)
    {
        return {Kind::networkError, underlyingDescription};
    }
    static OllamaError notInstalled() { return {Kind::notInstalled, {}}; }
    static OllamaError serverNotRunning() { return {Kind::serverNotRunning, {}}; }
    static OllamaError modelNotFound() { return {Kind::modelNotFound, {}}; }
    static OllamaError analysisFailed() { return {Kind::analysisFailed, {}}; }

    Kind kind() const { return m_kind; }
    const QString &payload() const { return m_payload; }

    QString errorDescription() const override
    {
        switch (m_kind) {
        case Kind::installationFailed:
            return QStringLiteral("Installation failed: ") + m_payload;
        case Kind::networkError:
            return QStringLiteral("Network error: ") + m_payload;
        case Kind::notInstalled:
            return QStringLiteral("Ollama is not installed. Please install it from the settings.");
        case Kind::serverNotRunning:
            return QStringLiteral("Ollama server is not running. Please start it from the settings.");
        case Kind::modelNotFound:
            return QStringLiteral("The selected model is not available. Please download it first.");
        case Kind::analysisFailed:
            return QStringLiteral("Failed to analyze image. Please try again.");
        }
        // Unreachable for the listed kinds; a value outside them gives an empty description.
        return {};
    }
    QV_LOCALIZED_ERROR(OllamaError)

private:
    // Private, so every error goes through a factory that pairs its kind with the right payload.
    OllamaError(Kind kind, const QString &payload) : m_kind(kind), m_payload(payload) {}
    Kind m_kind;
    QString m_payload;
};
