#pragma once

#include "services/AnalysisBatchRunner.h"

class AIAnalysisService;

// Runs the progress overlay's batches on the analysis service, turning each
// failed unit into the text and recovery suggestion the error list shows.
class AIAnalysisBatchRunner : public AnalysisBatchRunner
{
public:
    explicit AIAnalysisBatchRunner(AIAnalysisService &service) : m_service(service) {}

    QFuture<void> analyzeBatch(const QList<FileItem> &files, const AIAnalysisSettings &settings,
                               ProgressHandler progress, QObject *context) override;
    void cancelAnalysis() override;
    bool isCancellation(std::exception_ptr error) const override;

private:
    AIAnalysisService &m_service;
};
