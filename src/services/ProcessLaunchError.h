#pragma once

#include "utilities/LocalizedError.h"

// The child process could not be launched; its text is Qt's description.
class ProcessLaunchError : public LocalizedError
{
public:
    explicit ProcessLaunchError(const QString &text) : m_text(text) {}
    QString errorDescription() const override { return m_text; }
    QV_LOCALIZED_ERROR(ProcessLaunchError)

private:
    QString m_text;
};
