#pragma once

#include "utilities/LocalizedError.h"

#include <QString>

// A failure of the analysis service's own making: its wiring is missing. The
// domain is "AIAnalysisService", the code -1.
class AnalysisServiceError : public LocalizedError
{
public:
    static inline const QString domain = QStringLiteral("AIAnalysisService");
    static constexpr int code = -1;

    static AnalysisServiceError providerFactoryMissing()
    {
        return AnalysisServiceError(QStringLiteral("ProviderFactory not configured"));
    }
    static AnalysisServiceError markdownServiceMissing()
    {
        return AnalysisServiceError(QStringLiteral("MarkdownService not configured"));
    }

    QString errorDescription() const override { return m_text; }
    QV_LOCALIZED_ERROR(AnalysisServiceError)

private:
    explicit AnalysisServiceError(const QString &text) : m_text(text) {}
    QString m_text;
};

// The folder's side file could not be written (or read for the update); the
// text is the markdown service's own.
class SideFileError : public LocalizedError
{
public:
    explicit SideFileError(const QString &text) : m_text(text) {}
    QString errorDescription() const override { return m_text; }
    QV_LOCALIZED_ERROR(SideFileError)

private:
    QString m_text;
};

// A batch, or one of its units, ended because the user cancelled it.
class AnalysisCancelledError : public LocalizedError
{
public:
    QString errorDescription() const override { return QStringLiteral("The analysis was cancelled."); }
    QV_LOCALIZED_ERROR(AnalysisCancelledError)
};
