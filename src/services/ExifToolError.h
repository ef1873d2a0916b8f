#pragma once

#include <QByteArray>
#include <QException>
#include <QString>

// The failures of an exiftool operation. Thrown by ExifToolService's
// operations and carried by their futures (QFuture rethrows it from result()
// and waitForFinished(), and hands it to onFailed handlers).
class ExifToolError : public QException
{
public:
    enum class Kind
    {
        executionFailed,
        notFound,
        invalidOutput
    };

    static ExifToolError executionFailed(const QString &message) { return {Kind::executionFailed, message}; }
    static ExifToolError notFound() { return {Kind::notFound, {}}; }
    static ExifToolError invalidOutput() { return {Kind::invalidOutput, {}}; }

    Kind kind() const { return m_kind; }
    // The payload of executionFailed; empty for the other kinds.
    const QString &message() const { return m_message; }
    // The text shown to the user.
    QString errorDescription() const;

    const char *what() const noexcept override { return m_what.constData(); }
    void raise() const override { throw *this; }
    ExifToolError *clone() const override { return new ExifToolError(*this); }

private:
    ExifToolError(Kind kind, const QString &message);

    Kind m_kind;
    QString m_message;
    QByteArray m_what;
};
