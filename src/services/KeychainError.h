#pragma once

#include "utilities/LocalizedError.h"

// The failures of the API-key store. The status of unhandledError is the code
// of the Secret Service failure (the GError code).
class KeychainError : public LocalizedError
{
public:
    enum class Kind
    {
        unhandledError,
        itemNotFound,
        duplicateItem,
        unexpectedData,
        // A key no request could carry (a line break, NUL or other control
        // character): refused at save, with the text a provider gives a bad key.
        invalidKey
    };

    static KeychainError unhandledError(qint32 status) { return {Kind::unhandledError, status}; }
    static KeychainError itemNotFound() { return {Kind::itemNotFound, 0}; }
    static KeychainError duplicateItem() { return {Kind::duplicateItem, 0}; }
    static KeychainError unexpectedData() { return {Kind::unexpectedData, 0}; }
    static KeychainError invalidKey() { return {Kind::invalidKey, 0}; }

    Kind kind() const { return m_kind; }
    qint32 status() const { return m_status; }

    QString errorDescription() const override
    {
        switch (m_kind) {
        case Kind::unhandledError:
            return QStringLiteral("Keyring error (status: %1)").arg(m_status);
        case Kind::itemNotFound:
            return QStringLiteral("API key not found in the keyring");
        case Kind::duplicateItem:
            return QStringLiteral("API key already exists in the keyring");
        case Kind::unexpectedData:
            return QStringLiteral("Unexpected data format in the keyring");
        case Kind::invalidKey:
            return QStringLiteral("Invalid API key");
        }
        return {};
    }
    QV_LOCALIZED_ERROR(KeychainError)

private:
    KeychainError(Kind kind, qint32 status) : m_kind(kind), m_status(status) {}
    Kind m_kind;
    qint32 m_status;
};
