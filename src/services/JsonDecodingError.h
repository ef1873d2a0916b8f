#pragma once

#include "utilities/LocalizedError.h"

#include <QStringList>

// A JSON answer that does not have the members a record requires. Thrown by
// the strict readers in StrictJson; callers either pass it on unchanged or
// turn it into their own texts by its kind.
class JsonDecodingError : public LocalizedError
{
public:
    enum class Kind
    {
        typeMismatch,
        valueNotFound,
        keyNotFound,
        dataCorrupted
    };

    JsonDecodingError(Kind kind, const QStringList &codingPath, const QString &detail)
        : m_kind(kind), m_codingPath(codingPath), m_detail(detail)
    {
    }

    Kind kind() const { return m_kind; }
    // The keys (and array positions) that lead to the failing value.
    const QStringList &codingPath() const { return m_codingPath; }
    // typeMismatch, valueNotFound: the expected type's plain name; keyNotFound:
    // the key; dataCorrupted: the description of the fault.
    const QString &detail() const { return m_detail; }
    QString renderedPath() const { return u'[' + m_codingPath.join(QStringLiteral(", ")) + u']'; }

    QString errorDescription() const override
    {
        switch (m_kind) {
        case Kind::typeMismatch:
            return QStringLiteral("Expected to decode %1 at %2 but found another type.").arg(m_detail, renderedPath());
        case Kind::valueNotFound:
            return QStringLiteral("Expected %1 value at %2 but found null instead.").arg(m_detail, renderedPath());
        case Kind::keyNotFound:
            return QStringLiteral("No value associated with key '%1' at %2.").arg(m_detail, renderedPath());
        case Kind::dataCorrupted:
            return QStringLiteral("The data couldn't be read at %1: %2").arg(renderedPath(), m_detail);
        }
        return {};
    }
    QV_LOCALIZED_ERROR(JsonDecodingError)

private:
    Kind m_kind;
    QStringList m_codingPath;
    QString m_detail;
};
