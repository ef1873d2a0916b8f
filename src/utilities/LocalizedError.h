#pragma once

#include <QByteArray>
#include <QException>
#include <QString>

#include <exception>

// The base of the errors that the AI back ends carry through their futures: a
// user-facing text and, where the error has one, a recovery suggestion. The
// screens and the batch error list tell the kinds apart with dynamic_cast, so
// every error keeps its own type across threads (QException clones it).
class LocalizedError : public QException
{
public:
    virtual QString errorDescription() const = 0;
    virtual QString recoverySuggestion() const { return {}; }

    const char *what() const noexcept override
    {
        m_what = errorDescription().toUtf8();
        return m_what.constData();
    }

private:
    mutable QByteArray m_what;
};

// The user-facing text of whatever a future failed with: a LocalizedError's
// description, another exception's what(), or a generic text.
QString describeError(const std::exception_ptr &error);

// Declares raise() and clone() for a concrete error class.
#define QV_LOCALIZED_ERROR(Class)                                                                                      \
    void raise() const override                                                                                        \
    {                                                                                                                  \
        throw *this;                                                                                                   \
    }                                                                                                                  \
    Class *clone() const override                                                                                      \
    {                                                                                                                  \
        return new Class(*this);                                                                                       \
    }
