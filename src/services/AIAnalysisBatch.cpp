// The batch side of AIAnalysisService: a window of at most three units in
// flight, progress on the UI thread, cancellation.

#include "services/AIAnalysisService.h"

#include "platform/LogError.h"
#include "services/AnalysisErrors.h"
#include "services/ExifToolService.h"
#include "services/LLMProviderFactory.h"
#include "services/MarkdownService.h"
#include "services/MetadataService.h"
#include "utilities/FutureChain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QPromise>

namespace {
// A provider answer that a cancel request can abandon: the unit waits for
// this future, which ends with the answer or, at a cancel, with
// AnalysisCancelledError, whichever comes first. (The request itself is
// aborted through the batch's cancellation token; its failure arrives a
// little later and is dropped here.)
class AnswerGate
{
public:
    AnswerGate() { m_promise.start(); }
    QFuture<QString> future() { return m_promise.future(); }

    void settle(QFuture<QString> done)
    {
        QMutexLocker lock(&m_mutex);
        if (m_settled)
            return;
        m_settled = true;
        try {
            m_promise.addResult(done.result());
        } catch (...) {
            m_promise.setException(std::current_exception());
        }
        m_promise.finish();
    }

    void abort()
    {
        QMutexLocker lock(&m_mutex);
        if (m_settled)
            return;
        m_settled = true;
        m_promise.setException(std::make_exception_ptr(AnalysisCancelledError()));
        m_promise.finish();
    }

private:
    QMutex m_mutex;
    bool m_settled = false;
    QPromise<QString> m_promise;
};

void logUnitFailure(const QString &prefix, const QString &name, const std::exception_ptr &error, LogCategory category,
                    const char *function)
{
    ::logError(prefix + name + QStringLiteral(": ") + describeError(error), category, __FILE__, function, __LINE__);
}
} // namespace

class AIAnalysisService::BatchRun
{
public:
    AIAnalysisSettings settings;
    ProgressHandler progress;
    bool hasContext = false;
    QPointer<QObject> context;
    Wiring wiring;
    QPromise<void> promise;

    QMutex mutex;
    QList<AnalysisUnit> units;
    qsizetype next = 0;
    int inFlight = 0;
    int total = 0;
    int processed = 0; // files, not units: a unit adds its file count
    QList<ImageError> errors;
    QList<std::shared_ptr<AnswerGate>> gates;
    bool aborted = false;
    // Cancelled by cancelAnalysis: aborts the requests in flight and stops the
    // units at their next step. The batch's own flag, so a late step of a
    // cancelled batch never takes the next batch's fresh start for its own.
    const CancellationToken::Ptr cancellation = CancellationToken::make();
    bool isCancelled() const { return cancellation->isCancelled(); }

    // Runs `report` on the UI thread unless the caller's context is gone.
    void post(std::function<void()> report, std::function<void()> after = {})
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this_context = context, hasContext = hasContext, report = std::move(report), after = std::move(after)] {
                if (!hasContext || this_context)
                    report();
                if (after)
                    after();
            },
            Qt::QueuedConnection);
    }

    void report(int count, const QString &name, const QList<ImageError> &errorsSoFar)
    {
        post([progress = progress, count, total = total, name, errorsSoFar] {
            if (progress)
                progress(count, total, name, errorsSoFar);
        });
    }

    // The answer as the unit waits for it. The request stays counted in
    // `work` until it has really ended, after its gate was settled by a cancel.
    QFuture<QString> guard(QFuture<QString> answer, const std::shared_ptr<WorkInFlight> &work)
    {
        auto gate = std::make_shared<AnswerGate>();
        QFuture<QString> result = gate->future();
        bool abortNow = false;
        {
            QMutexLocker lock(&mutex);
            abortNow = aborted;
            if (!abortNow)
                gates.append(gate);
        }
        work->begin();
        answer
            .then(QtFuture::Launch::Sync,
                  [gate, work](QFuture<QString> done) {
                      gate->settle(done);
                      work->end();
                  })
            .onCanceled([gate, work] {
                gate->abort();
                work->end();
            });
        if (abortNow)
            gate->abort();
        return result;
    }

    void abortAll()
    {
        QList<std::shared_ptr<AnswerGate>> pending;
        {
            QMutexLocker lock(&mutex);
            aborted = true;
            pending.swap(gates);
        }
        for (const auto &gate : pending)
            gate->abort();
    }
};

QFuture<void> AIAnalysisService::analyzeBatch(const QList<FileItem> &files, const AIAnalysisSettings &settings,
                                              ProgressHandler progress, QObject *context)
{
    const Wiring current = wiring();
    if (std::exception_ptr missing = missingWiring(current))
        return FutureChain::failed<void>(missing);
    if (m_quitting->isCancelled())
        return FutureChain::failed<void>(std::make_exception_ptr(AnalysisCancelledError()));

    auto run = std::make_shared<BatchRun>();
    run->settings = settings;
    run->progress = std::move(progress);
    run->hasContext = context != nullptr;
    run->context = context;
    run->wiring = current;
    run->promise.start();
    QFuture<void> result = run->promise.future();
    {
        QMutexLocker lock(&m_mutex);
        m_runningBatches.append(run);
    }
    m_cancellationToken = false;
    // Reading the side files for the skip rule is file work: it runs on the
    // service's worker, not on the caller's (UI) thread.
    m_executor.submit([this, run, files] { startBatch(run, files); });
    return result;
}

void AIAnalysisService::startBatch(const std::shared_ptr<BatchRun> &run, const QList<FileItem> &files)
{
    QList<FileItem> kept;
    for (const FileItem &file : files) {
        if (file.fileType == FileType::photo || file.fileType == FileType::raw)
            kept.append(file);
    }
    QList<AnalysisUnit> units = groupIntoAnalysisUnits(kept);
    if (run->settings.skipExistingAnalysis)
        units = filterAlreadyAnalyzed(units);

    int unitFiles = 0;
    for (const AnalysisUnit &unit : units)
        unitFiles += int(unit.relatedFiles.size());

    qsizetype first = 0;
    {
        QMutexLocker lock(&run->mutex);
        run->units = units;
        run->total = int(kept.size());
        // Files of skipped units (and files listed twice) count as done from
        // the start, so the count reaches the total when the last unit ends.
        run->processed = std::max(0, run->total - unitFiles);
        first = std::min<qsizetype>(units.size(), kConcurrencyLimit);
        run->next = first;
        run->inFlight = int(first);
    }
    if (first == 0) {
        finishBatch(run);
        return;
    }
    for (qsizetype index = 0; index < first; ++index)
        startUnit(run, index);
}

void AIAnalysisService::startUnit(const std::shared_ptr<BatchRun> &run, qsizetype index)
{
    AnalysisUnit unit;
    {
        QMutexLocker lock(&run->mutex);
        unit = run->units.at(index);
    }
    // The unit counts as work in flight until its end has been handled
    // (which may start the next unit, counted before this one ends).
    m_work->begin();
    QFuture<void> work;
    try {
        work = processUnitInBatch(run, unit);
    } catch (...) {
        work = FutureChain::failed<void>(std::current_exception());
    }
    auto ended = [this, run, index, name = unit.displayName, inFlight = m_work](QFuture<void> done) {
        std::exception_ptr error;
        try {
            done.waitForFinished();
            if (done.isCanceled())
                throw AnalysisCancelledError();
        } catch (...) {
            error = std::current_exception();
            logUnitFailure(QStringLiteral("Error processing "), name, error, LogCategory::Ollama,
                           "analyzeBatch(_:settings:progress:)");
        }
        unitEnded(run, index, error);
        inFlight->end();
    };
    work.then(QtFuture::Launch::Sync, ended).onCanceled([ended, work] { ended(work); });
}

void AIAnalysisService::unitEnded(const std::shared_ptr<BatchRun> &run, qsizetype index, std::exception_ptr error)
{
    std::optional<qsizetype> toStart;
    bool lastOne = false;
    {
        QMutexLocker lock(&run->mutex);
        if (run->isCancelled()) {
            // After a cancel request the outcomes still arriving are dropped
            // and no unit starts.
            lastOne = --run->inFlight == 0;
        } else {
            const AnalysisUnit &unit = run->units.at(index);
            run->processed += int(unit.relatedFiles.size());
            if (error)
                run->errors.append({unit.displayName, error});
            run->report(run->processed, QString(), run->errors);
            if (run->next < run->units.size())
                toStart = run->next++;
            else
                lastOne = --run->inFlight == 0;
        }
    }
    if (toStart)
        startUnit(run, *toStart);
    else if (lastOne)
        finishBatch(run);
}

void AIAnalysisService::finishBatch(const std::shared_ptr<BatchRun> &run)
{
    QList<ImageError> errors;
    {
        QMutexLocker lock(&run->mutex);
        errors = run->errors;
    }
    const bool cancelled = run->isCancelled();
    {
        QMutexLocker lock(&m_mutex);
        m_runningBatches.removeOne(run);
    }
    // The final report is made before the future ends, on the UI thread, so
    // whoever waits for the batch has seen it.
    run->post(
        [progress = run->progress, total = run->total, errors] {
            if (progress)
                progress(total, total, completeName, errors);
        },
        [run, cancelled] {
            if (cancelled)
                run->promise.setException(std::make_exception_ptr(AnalysisCancelledError()));
            run->promise.finish();
        });
}

void AIAnalysisService::cancelAnalysis()
{
    m_cancellationToken = true;
    // Every batch still running stops, as every one of them would see the
    // service's flag.
    QList<std::shared_ptr<BatchRun>> runs;
    {
        QMutexLocker lock(&m_mutex);
        runs = m_runningBatches;
    }
    for (const std::shared_ptr<BatchRun> &run : runs) {
        run->cancellation->cancel();
        run->abortAll();
    }
}

QFuture<void> AIAnalysisService::processUnitInBatch(const std::shared_ptr<BatchRun> &run, const AnalysisUnit &unit)
{
    if (run->isCancelled())
        return FutureChain::failed<void>(std::make_exception_ptr(AnalysisCancelledError()));

    int countAtStart = 0;
    QList<ImageError> errorsAtStart;
    {
        QMutexLocker lock(&run->mutex);
        countAtStart = run->processed;
        errorsAtStart = run->errors;
    }
    run->report(countAtStart, unit.displayName, errorsAtStart);

    const AIAnalysisSettings &settings = run->settings;
    QFuture<QString> answer =
        run->guard(providerAnswer(run->wiring, settings, unit.primaryFile.path, run->cancellation), m_work);
    auto logged = answer.then(QtFuture::Launch::Sync, [name = unit.displayName](QFuture<QString> done) {
        try {
            return done.result();
        } catch (...) {
            logUnitFailure(QStringLiteral("Failed to analyze "), name, std::current_exception(), LogCategory::Ollama,
                           "processUnitInBatch(_:settings:progress:)");
            throw;
        }
    });
    return FutureChain::then(logged, [run, unit](const QString &text) {
        // An answer that arrives after a cancel is written nowhere.
        if (run->isCancelled())
            throw AnalysisCancelledError();
        const ModelAnswerParser::Parsed parsed = parseResponse(text);
        const AnalysisResult result{parsed.description, parsed.tags, run->settings.selectedModel,
                                    QDateTime::currentDateTime()};
        return storeForFiles(run, unit, result, 0);
    });
}

QFuture<void> AIAnalysisService::storeForFiles(const std::shared_ptr<BatchRun> &run, const AnalysisUnit &unit,
                                               const AnalysisResult &result, qsizetype fileIndex)
{
    if (fileIndex >= unit.relatedFiles.size())
        return FutureChain::ready();
    // After a cancel no further file is begun; the one in hand was finished.
    if (run->isCancelled())
        return FutureChain::failed<void>(std::make_exception_ptr(AnalysisCancelledError()));
    using Facts = std::optional<FileMetadata>;
    const FileItem file = unit.relatedFiles.at(fileIndex);
    const Wiring &wiring = run->wiring;
    const AIAnalysisSettings &settings = run->settings;

    QFuture<Facts> facts =
        wiring.metadataService ? wiring.metadataService->metadata(file.path) : FutureChain::ready(Facts());
    QFuture<bool> saved = FutureChain::then(facts, [run, file, result, name = unit.displayName](const Facts &found) {
        if (!run->settings.saveToMarkdown)
            return FutureChain::ready(true);
        return FutureChain::then(run->wiring.markdownService->saveAnalysis(file.path, result, found, file),
                                 [name](const MarkdownResult<bool> &written) {
                                     if (!written.ok()) {
                                         const auto error = std::make_exception_ptr(SideFileError(*written.error));
                                         logUnitFailure(QStringLiteral("Failed to analyze "), name, error,
                                                        LogCategory::Ollama,
                                                        "processUnitInBatch(_:settings:progress:)");
                                         std::rethrow_exception(error);
                                     }
                                     return FutureChain::ready(true);
                                 });
    });
    QFuture<bool> written = FutureChain::then(saved, [run, file, result](bool) {
        if (!run->settings.writeToImageMetadata || !run->wiring.metadataService)
            return FutureChain::ready(true);
        return run->wiring.metadataService->exifToolService()
            .writeAIMetadata(file.path, result.description, result.tags)
            .then(QtFuture::Launch::Sync, [name = file.name](QFuture<void> done) {
                try {
                    done.waitForFinished();
                } catch (...) {
                    logUnitFailure(QStringLiteral("Failed to write metadata to "), name, std::current_exception(),
                                   LogCategory::ExifTool, "processUnitInBatch(_:settings:progress:)");
                }
                return true;
            });
    });
    Q_UNUSED(settings);
    return FutureChain::then(
        written, [run, unit, result, fileIndex](bool) { return storeForFiles(run, unit, result, fileIndex + 1); });
}
