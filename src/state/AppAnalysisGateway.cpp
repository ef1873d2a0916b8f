/*
 * Forwards each gateway call to the application state's services. Only the stored analysis is
 * reshaped: a failed side-file read becomes an exception on the returned future.
 */
#include "state/AppAnalysisGateway.h"

#include "services/AnalysisErrors.h"
#include "state/AppState.h"

QFuture<std::optional<AnalysisResult>> AppAnalysisGateway::storedAnalysis(const FileItem &file)
{
    return m_appState.markdownService().getAnalysis(file.path).then(
        QtFuture::Launch::Sync, [](const MarkdownResult<std::optional<AnalysisResult>> &stored) {
            // A failed read throws SideFileError, so callers can tell a read error apart from an
            // empty optional, which means nothing is stored.
            if (!stored.ok())
                throw SideFileError(*stored.error);
            return stored.value;
        });
}

QFuture<AnalysisReadiness> AppAnalysisGateway::checkReadiness()
{
    return m_appState.checkAIAnalysisReadiness();
}

AIAnalysisSettings AppAnalysisGateway::analysisSettings() const
{
    return m_appState.analysisSettings();
}

QFuture<AnalysisResult> AppAnalysisGateway::analyzeImage(const FileItem &file, const AIAnalysisSettings &settings)
{
    return m_appState.aiAnalysisService().analyzeImage(file, settings);
}
