#pragma once

#include "metadata/AnalysisGateway.h"

class AppState;

// The information sheet's way to the analysis pipeline: the stored analysis
// from the folder's side file, the readiness check and one analysis run, all
// through the application state's own services.
class AppAnalysisGateway : public AnalysisGateway
{
public:
    explicit AppAnalysisGateway(AppState &appState) : m_appState(appState) {}

    QFuture<std::optional<AnalysisResult>> storedAnalysis(const FileItem &file) override;
    QFuture<AnalysisReadiness> checkReadiness() override;
    AIAnalysisSettings analysisSettings() const override;
    QFuture<AnalysisResult> analyzeImage(const FileItem &file, const AIAnalysisSettings &settings) override;

private:
    AppState &m_appState;
};
