#pragma once

#include "models/AIAnalysisSettings.h"
#include "models/FileItem.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <exception>
#include <functional>

class QObject;

// One image (or photo with its RAW twin) that failed in a batch, with what to
// tell the user: the error text and, for provider errors, what to do about it.
struct AnalysisImageError
{
    QString filename;
    QString errorText;
    QString recoverySuggestion;
    bool operator==(const AnalysisImageError &) const = default;
};

// One progress report of a batch: files processed so far out of the total,
// the unit in work (a display name, empty, or "Complete") and the failures.
struct AnalysisProgressReport
{
    int processed = 0;
    int total = 0;
    QString currentName;
    QList<AnalysisImageError> errors;
};

// What the progress overlay needs of the batch analysis: start one batch,
// stop it, and tell a cancellation apart from a failure.
class AnalysisBatchRunner
{
public:
    using ProgressHandler = std::function<void(const AnalysisProgressReport &report)>;

    virtual ~AnalysisBatchRunner() = default;

    // Reports reach `progress` on the UI thread while `context` lives. The
    // future fails with a cancellation after `cancelAnalysis`.
    virtual QFuture<void> analyzeBatch(const QList<FileItem> &files, const AIAnalysisSettings &settings,
                                       ProgressHandler progress, QObject *context) = 0;
    virtual void cancelAnalysis() = 0;
    virtual bool isCancellation(std::exception_ptr error) const = 0;
};
