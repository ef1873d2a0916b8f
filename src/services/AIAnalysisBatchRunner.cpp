/*
 * Adapts the analysis service's batch to the progress overlay's runner interface. Starting and
 * cancelling are passed straight to the service. Each progress callback turns the service's raw
 * error list into display errors with text and, for localized errors, a recovery suggestion. A
 * cancellation is recognised by rethrowing the exception and matching AnalysisCancelledError.
 */
#include "services/AIAnalysisBatchRunner.h"

#include "services/AIAnalysisService.h"
#include "services/AnalysisErrors.h"
#include "utilities/LocalizedError.h"

namespace {
// Rethrowing is the only way to inspect an exception_ptr's type; a null error or one that is not a
// LocalizedError leaves the suggestion empty.
AnalysisImageError shownError(const AIAnalysisService::ImageError &error)
{
    QString suggestion;
    try {
        if (error.error)
            std::rethrow_exception(error.error);
    } catch (const LocalizedError &localized) {
        suggestion = localized.recoverySuggestion();
    } catch (...) {
    }
    return AnalysisImageError{error.filename, error.errorDescription(), suggestion};
}
} // namespace

QFuture<void> AIAnalysisBatchRunner::analyzeBatch(const QList<FileItem> &files, const AIAnalysisSettings &settings,
                                                  ProgressHandler progress, QObject *context)
{
    return m_service.analyzeBatch(
        files, settings,
        [progress = std::move(progress)](int processed, int total, const QString &current,
                                         const QList<AIAnalysisService::ImageError> &errors) {
            // The service passes every error so far, so each report rebuilds the whole list rather
            // than appending to an earlier one.
            AnalysisProgressReport report{processed, total, current, {}};
            for (const AIAnalysisService::ImageError &error : errors)
                report.errors.append(shownError(error));
            if (progress)
                progress(report);
        },
        context);
}

void AIAnalysisBatchRunner::cancelAnalysis()
{
    m_service.cancelAnalysis();
}

bool AIAnalysisBatchRunner::isCancellation(std::exception_ptr error) const
{
    // A null exception_ptr is not rethrown and so counts as no cancellation.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AnalysisCancelledError &) {
        return true;
    } catch (...) {
    }
    return false;
}
