#pragma once

#include "utilities/LocalizedError.h"

#include <QNetworkReply>

// A failure of the connection itself (refused, reset, cut off, timed out): the
// answers never arrived. Callers pass it on unchanged; its text is Qt's
// description of the failure, which names no request header and, since no
// address carries a secret, nothing secret.
class TransportError : public LocalizedError
{
public:
    TransportError(QNetworkReply::NetworkError code, const QString &text) : m_code(code), m_text(text) {}
    QNetworkReply::NetworkError code() const { return m_code; }
    QString errorDescription() const override { return m_text; }
    QV_LOCALIZED_ERROR(TransportError)

private:
    QNetworkReply::NetworkError m_code;
    QString m_text;
};
