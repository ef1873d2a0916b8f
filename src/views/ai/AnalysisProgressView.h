#pragma once

#include "models/AIAnalysisSettings.h"
#include "models/FileItem.h"
#include "services/AnalysisBatchRunner.h"
#include "views/ai/ErrorDetailsView.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The card over the detail column while a batch of images is analysed: a bar,
// the counts, the file in work and the errors so far, Cancel while it runs and
// Done with the outcome once every file is through.
class AnalysisProgressView : public QFrame
{
    Q_OBJECT
public:
    // How the card reaches what its host owns. `setPresented(false)` closes the
    // overlay; `setForceOverride` writes the host's override flag. `owner`
    // outlives the card: the flag is set back through it when the batch ends,
    // even when the card has been closed by then.
    struct Bindings
    {
        std::function<void(bool)> setPresented;
        std::function<bool()> forceOverride;
        std::function<void(bool)> setForceOverride;
        QObject *owner = nullptr;
    };
    using CompletionHandler = std::function<void(const QList<AnalysisImageError> &errors)>;

    AnalysisProgressView(Bindings bindings, QList<FileItem> fileItems, AIAnalysisSettings settings,
                         AnalysisBatchRunner &analysisService, CompletionHandler onComplete, QWidget *parent = nullptr);

    double progress() const { return m_progress; }
    QString currentFile() const { return m_currentFile; }
    int processedCount() const { return m_processedCount; }
    int totalCount() const { return m_totalCount; }
    bool isComplete() const { return m_isComplete; }
    const QList<AnalysisImageError> &errors() const { return m_errors; }
    ErrorDetailsView *errorDetails() const { return m_errorDetails; }

    // The Cancel button's action.
    void cancelAnalysis();
    void handleProgress(const AnalysisProgressReport &report);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void startAnalysis();
    void finishWithFailure();
    void showErrorDetails();
    void refresh();

    Bindings m_bindings;
    QList<FileItem> m_fileItems;
    AIAnalysisSettings m_settings;
    AnalysisBatchRunner &m_service;
    CompletionHandler m_onComplete;

    double m_progress = 0;
    QString m_currentFile;
    int m_processedCount = 0;
    int m_totalCount = 0;
    bool m_isComplete = false;
    bool m_started = false;
    bool m_completionReported = false;
    QList<AnalysisImageError> m_errors;

    QProgressBar *m_bar = nullptr;
    QLabel *m_counts = nullptr;
    QWidget *m_processingRow = nullptr;
    QLabel *m_processingName = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_errorCount = nullptr;
    QWidget *m_successRow = nullptr;
    QWidget *m_failureBlock = nullptr;
    QLabel *m_failureText = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_done = nullptr;
    QPointer<ErrorDetailsView> m_errorDetails;
};
