#pragma once

#include "models/AIAnalysisSettings.h"
#include "models/AnalysisResult.h"
#include "models/FileItem.h"
#include "models/LLMModel.h"
#include "models/LLMProviderType.h"
#include "services/ModelAnswerParser.h"
#include "utilities/CancellationToken.h"
#include "utilities/SerialExecutor.h"
#include "utilities/WorkInFlight.h"

#include <QFuture>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class LLMProviderFactory;
class MarkdownService;
class MetadataService;

// Turns image files into analyses: asks a vision provider to describe an
// image, splits the answer into description and tags, and stores the result
// in the folder's "index.md" and, when asked, in the image's own IPTC/XMP.
//
// Built once by the application state with no collaborators; `configure`
// wires them on the service's own executor shortly after. Until then every
// analysis and model list fails with "ProviderFactory not configured".
//
// Every operation answers through a future and may be called from any
// thread; the collaborators do their work on their own workers, so several
// images (the units of a batch, a single analysis, a model list) can wait on
// them at the same time. The service keeps count of that work: shutDown()
// (and the destructor) cancels it and waits until none of it runs, so the
// collaborators may be destroyed right after.
class AIAnalysisService
{
public:
    // One provider call's worth of work: a photo, a photo with its RAW twin,
    // or a RAW file alone. Every related file receives the one result.
    struct AnalysisUnit
    {
        FileItem primaryFile;
        QList<FileItem> relatedFiles;
        QString displayName;
        bool operator==(const AnalysisUnit &) const = default;
    };

    // A unit that failed, with the error as it was raised (its own type).
    struct ImageError
    {
        QString filename;
        std::exception_ptr error;
        QString errorDescription() const;
    };

    // (processed files, total files, current name, errors so far). Always
    // called on the UI thread.
    using ProgressHandler =
        std::function<void(int processed, int total, const QString &current, const QList<ImageError> &errors)>;

    static constexpr int kConcurrencyLimit = 3;
    static inline const QString jpgRawSuffix = QStringLiteral(" (JPG+RAW)");
    static inline const QString completeName = QStringLiteral("Complete");

    AIAnalysisService();
    ~AIAnalysisService();
    AIAnalysisService(const AIAnalysisService &) = delete;
    AIAnalysisService &operator=(const AIAnalysisService &) = delete;

    // Replaces the three collaborators; runs on the service's executor.
    QFuture<void> configure(LLMProviderFactory *providerFactory, MarkdownService *markdownService,
                            MetadataService *metadataService);
    LLMProviderFactory *providerFactory() const;

    QFuture<AnalysisResult> analyzeImage(const FileItem &file, const AIAnalysisSettings &settings);
    QFuture<QList<LLMModel>> availableModels(LLMProviderType type);

    // Analyses the photos and RAW files among `files`, at most three units at
    // a time. Reports reach `progress` on the UI thread while `context` lives;
    // the last one is (total, total, "Complete", errors), made before the
    // future finishes. Fails with AnalysisCancelledError after a cancel.
    QFuture<void> analyzeBatch(const QList<FileItem> &files, const AIAnalysisSettings &settings,
                               ProgressHandler progress, QObject *context = nullptr);
    // Stops the running batch: no further unit starts, the requests in flight
    // are aborted (the server sees their connections close) and nothing more
    // is written; the batch ends once its units have.
    void cancelAnalysis();
    bool isCancelled() const { return m_cancellationToken.load(); }

    // For the application's quit: cancels the running batch and every single
    // analysis and model list, and blocks until every unit and call has ended
    // (a side-file save or metadata write in hand is finished whole). Every
    // later call fails with AnalysisCancelledError.
    void shutDown();

    static ModelAnswerParser::Parsed parseResponse(const QString &answer);
    static QStringList extractKeywords(const QString &text);

    static QList<AnalysisUnit> groupIntoAnalysisUnits(const QList<FileItem> &files);
    static std::optional<FileItem> findRelatedFile(const FileItem &photo, const QList<FileItem> &rawFiles,
                                                   const QSet<QString> &usedPaths);
    static QString pairingKey(const QString &baseName);
    // Reads each unit's side file anew; units whose primary file has a stored
    // analysis are left out.
    static QList<AnalysisUnit> filterAlreadyAnalyzed(const QList<AnalysisUnit> &units);

private:
    struct Wiring
    {
        LLMProviderFactory *providerFactory = nullptr;
        MarkdownService *markdownService = nullptr;
        MetadataService *metadataService = nullptr;
    };
    class BatchRun;

    Wiring wiring() const;
    static std::exception_ptr missingWiring(const Wiring &wiring);
    static QFuture<QString> providerAnswer(const Wiring &wiring, const AIAnalysisSettings &settings,
                                           const QString &path, const CancellationToken::Ptr &cancellation);
    static QFuture<AnalysisResult> analyzeAnew(const Wiring &wiring, const FileItem &file,
                                               const AIAnalysisSettings &settings,
                                               const CancellationToken::Ptr &cancellation);
    // `inner`, counted as work in flight until it ends.
    template <typename T> QFuture<T> tracked(QFuture<T> inner);

    void startBatch(const std::shared_ptr<BatchRun> &run, const QList<FileItem> &files);
    void startUnit(const std::shared_ptr<BatchRun> &run, qsizetype index);
    void unitEnded(const std::shared_ptr<BatchRun> &run, qsizetype index, std::exception_ptr error);
    void finishBatch(const std::shared_ptr<BatchRun> &run);
    QFuture<void> processUnitInBatch(const std::shared_ptr<BatchRun> &run, const AnalysisUnit &unit);
    static QFuture<void> storeForFiles(const std::shared_ptr<BatchRun> &run, const AnalysisUnit &unit,
                                       const AnalysisResult &result, qsizetype fileIndex);

    mutable QMutex m_mutex;
    Wiring m_wiring;
    std::atomic<bool> m_cancellationToken{false};
    QList<std::shared_ptr<BatchRun>> m_runningBatches;
    // Cancelled once, at shutDown: ends the single analyses' requests.
    const CancellationToken::Ptr m_quitting = CancellationToken::make();
    const std::shared_ptr<WorkInFlight> m_work = std::make_shared<WorkInFlight>();
    SerialExecutor m_executor{QStringLiteral("com.quorvela.ai-analysis")};
};
