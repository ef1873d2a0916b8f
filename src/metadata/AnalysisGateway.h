#pragma once

#include "models/AIAnalysisSettings.h"
#include "models/AnalysisResult.h"
#include "models/FileItem.h"

#include <QFuture>
#include <QString>

#include <optional>

struct AnalysisReadiness
{
    bool ready = false;
    std::optional<QString> message;
};

// What the information sheet needs of the AI analysis: the analysis stored in
// the folder's side file, whether analysis is set up, and one analysis run.
// The application state provides it once the analysis pipeline exists; until
// then the sheet has none, shows no AI card and reads no stored analysis.
// Failures travel as exceptions through the futures.
class AnalysisGateway
{
public:
    virtual ~AnalysisGateway() = default;

    virtual QFuture<std::optional<AnalysisResult>> storedAnalysis(const FileItem &file) = 0;
    virtual QFuture<AnalysisReadiness> checkReadiness() = 0;
    virtual AIAnalysisSettings analysisSettings() const = 0;
    virtual QFuture<AnalysisResult> analyzeImage(const FileItem &file, const AIAnalysisSettings &settings) = 0;
};
