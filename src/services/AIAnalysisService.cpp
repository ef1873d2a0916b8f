/*
 * Runs single image analyses and model lists against the collaborators that configure wires in,
 * counting each through tracked so that shutDown can cancel it via m_quitting and then wait.
 * analyzeImage takes a snapshot of the wiring under the mutex and fails early if it is incomplete
 * or after a quit. It may reuse a stored analysis; otherwise analyzeAnew chains provider answer,
 * parsing, file facts, side-file save and an optional image metadata write. Static helpers pair
 * photos with RAW twins into units and drop units whose side file already holds an analysis.
 */
#include "services/AIAnalysisService.h"

#include "platform/LogError.h"
#include "services/AnalysisErrors.h"
#include "services/LLMProviderFactory.h"
#include "services/MarkdownService.h"
#include "services/MetadataService.h"
#include "utilities/FutureChain.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QPromise>

namespace {
const QStringList pairingSuffixes = {QStringLiteral("_RAW"), QStringLiteral("-RAW"), QStringLiteral("_raw"),
                                     QStringLiteral("-raw"), QStringLiteral("_R"),   QStringLiteral("-R")};

// completeBaseName drops only the last extension: "a.b.jpg" gives "a.b".
QString baseNameOf(const QString &path)
{
    return QFileInfo(path).completeBaseName();
}
} // namespace

QString AIAnalysisService::ImageError::errorDescription() const
{
    return describeError(error);
}

AIAnalysisService::AIAnalysisService() = default;

AIAnalysisService::~AIAnalysisService()
{
    shutDown();
}

// The promise is started before it is returned, and m_work is begun before chaining. Each of the
// two continuation paths ends it exactly once, so the count returns to zero whether inner
// succeeds, fails or is cancelled.
template <typename T> QFuture<T> AIAnalysisService::tracked(QFuture<T> inner)
{
    // A future has room for one continuation only: the caller's goes on the
    // future made here, the count's on the inner one.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> result = promise->future();
    promise->start();
    m_work->begin();
    inner
        .then(QtFuture::Launch::Sync,
              [promise, work = m_work](QFuture<T> done) {
                  try {
                      // result() rethrows inner's exception, which the catch moves onto the
                      // caller's future.
                      promise->addResult(done.result());
                  } catch (...) {
                      promise->setException(std::current_exception());
                  }
                  promise->finish();
                  work->end();
              })
        .onCanceled([promise, work = m_work] {
            // A cancelled inner future is handed on as a failure, so callers see
            // AnalysisCancelledError rather than a cancelled future.
            promise->setException(std::make_exception_ptr(AnalysisCancelledError()));
            promise->finish();
            work->end();
        });
    return result;
}

void AIAnalysisService::shutDown()
{
    // The quit token is cancelled first, so new calls fail at once and in-flight single requests
    // abort; the batch is cancelled next. Only then are the executor and the counted work waited
    // for, so nothing can start after the waits.
    m_quitting->cancel();
    cancelAnalysis();
    // A batch still being set up starts its units on the executor; they are
    // cancelled at once and counted like the others.
    m_executor.waitForIdle();
    m_work->waitUntilIdle();
}

QFuture<void> AIAnalysisService::configure(LLMProviderFactory *providerFactory, MarkdownService *markdownService,
                                           MetadataService *metadataService)
{
    // The wiring is set in the executor's turn, so an analysis requested before that turn runs
    // still sees null pointers and fails with "ProviderFactory not configured".
    return m_executor.submit([this, providerFactory, markdownService, metadataService] {
        QMutexLocker lock(&m_mutex);
        m_wiring = {providerFactory, markdownService, metadataService};
    });
}

LLMProviderFactory *AIAnalysisService::providerFactory() const
{
    return wiring().providerFactory;
}

AIAnalysisService::Wiring AIAnalysisService::wiring() const
{
    // The mutex is needed because wiring() is read from any thread while configure writes it on
    // the executor.
    QMutexLocker lock(&m_mutex);
    // A copy is returned, so one operation keeps a consistent set of collaborators even if
    // configure replaces them meanwhile.
    return m_wiring;
}

// Only the provider factory and markdown service are required; a null metadata service just skips
// file facts and the image write.
std::exception_ptr AIAnalysisService::missingWiring(const Wiring &wiring)
{
    if (!wiring.providerFactory)
        return std::make_exception_ptr(AnalysisServiceError::providerFactoryMissing());
    if (!wiring.markdownService)
        return std::make_exception_ptr(AnalysisServiceError::markdownServiceMissing());
    return {};
}

QFuture<QString> AIAnalysisService::providerAnswer(const Wiring &wiring, const AIAnalysisSettings &settings,
                                                   const QString &path, const CancellationToken::Ptr &cancellation)
{
    return FutureChain::then(wiring.providerFactory->getProvider(settings.selectedProvider),
                             [path, model = settings.selectedModel, prompt = settings.customPrompt,
                              cancellation](std::shared_ptr<LLMProvider> provider) {
                                 // Checked again once the provider is found, so a quit during the
                                 // lookup sends no request.
                                 if (CancellationToken::cancelled(cancellation))
                                     throw AnalysisCancelledError();
                                 return provider->analyzeImage(path, model, prompt, cancellation);
                             });
}

QFuture<AnalysisResult> AIAnalysisService::analyzeImage(const FileItem &file, const AIAnalysisSettings &settings)
{
    const Wiring current = wiring();
    if (std::exception_ptr missing = missingWiring(current))
        return FutureChain::failed<AnalysisResult>(missing);
    if (m_quitting->isCancelled())
        return FutureChain::failed<AnalysisResult>(std::make_exception_ptr(AnalysisCancelledError()));
    // Single analyses share the quit token, so only shutDown cancels them; cancelAnalysis does
    // not.
    const CancellationToken::Ptr cancellation = m_quitting;
    if (!settings.skipExistingAnalysis)
        return tracked(analyzeAnew(current, file, settings, cancellation));

    MarkdownService *markdown = current.markdownService;
    // When no analysis is stored, an empty MarkdownResult stands in, which leads to a fresh
    // analysis below.
    auto stored = FutureChain::then(markdown->hasAnalysis(file.path), [markdown, path = file.path](bool has) {
        return has ? markdown->getAnalysis(path) : FutureChain::ready(MarkdownResult<std::optional<AnalysisResult>>{});
    });
    return tracked(FutureChain::then(
        stored, [current, file, settings, cancellation](const MarkdownResult<std::optional<AnalysisResult>> &r) {
            // An unreadable side file is no reason not to analyse: the image is
            // analysed anew and the error dropped.
            if (r.ok() && r.value)
                return FutureChain::ready(*r.value);
            return analyzeAnew(current, file, settings, cancellation);
        }));
}

QFuture<AnalysisResult> AIAnalysisService::analyzeAnew(const Wiring &wiring, const FileItem &file,
                                                       const AIAnalysisSettings &settings,
                                                       const CancellationToken::Ptr &cancellation)
{
    using Facts = std::optional<FileMetadata>;
    // The stages run in order: provider answer, then parse and fetch facts, then the optional
    // side-file save, then the optional image write. A failure at any stage fails the returned
    // future.
    auto answer = providerAnswer(wiring, settings, file.path, cancellation);
    auto parsed = FutureChain::then(answer, [wiring, file, settings, cancellation](const QString &answer) {
        // A quit while the model answered writes nothing.
        if (CancellationToken::cancelled(cancellation))
            throw AnalysisCancelledError();
        const ModelAnswerParser::Parsed parsed = parseResponse(answer);
        // The model comes from the settings and the timestamp is the moment of parsing, not the
        // moment the request was sent.
        AnalysisResult result{parsed.description, parsed.tags, settings.selectedModel, QDateTime::currentDateTime()};
        // Facts are optional; without a metadata service the save gets an empty optional.
        QFuture<Facts> facts =
            wiring.metadataService ? wiring.metadataService->metadata(file.path) : FutureChain::ready(Facts());
        return FutureChain::then(
            facts, [result](const Facts &found) { return FutureChain::ready(std::make_pair(result, found)); });
    });
    // settings is captured by value into each stage, so later changes by the caller do not affect
    // a running analysis.
    auto stored = FutureChain::then(parsed, [wiring, file, settings](const std::pair<AnalysisResult, Facts> &step) {
        if (!settings.saveToMarkdown)
            return FutureChain::ready(step.first);
        return FutureChain::then(wiring.markdownService->saveAnalysis(file.path, step.first, step.second, file),
                                 [result = step.first](const MarkdownResult<bool> &saved) {
                                     // A failed save fails the whole analysis with the markdown
                                     // service's own text.
                                     if (!saved.ok())
                                         throw SideFileError(*saved.error);
                                     return FutureChain::ready(result);
                                 });
    });
    return FutureChain::then(stored, [wiring, file, settings](const AnalysisResult &result) {
        // Writing into the image needs both the setting and a metadata service; otherwise the
        // result is passed on unchanged.
        if (!settings.writeToImageMetadata || !wiring.metadataService)
            return FutureChain::ready(result);
        return wiring.metadataService->exifToolService()
            .writeAIMetadata(file.path, result.description, result.tags)
            .then(QtFuture::Launch::Sync, [result](QFuture<void> written) {
                try {
                    // waitForFinished rethrows a failed write. Such a failure is only logged, and
                    // the analysis still succeeds with its result.
                    written.waitForFinished();
                } catch (...) {
                    ::logError(QStringLiteral("Failed to write metadata to image: ") +
                                   describeError(std::current_exception()),
                               LogCategory::ExifTool, __FILE__, "analyzeImage(_:settings:)", __LINE__);
                }
                return result;
            });
    });
}

QFuture<QList<LLMModel>> AIAnalysisService::availableModels(LLMProviderType type)
{
    // Only the provider factory is needed here, so a missing markdown service does not block
    // listing models.
    LLMProviderFactory *factory = wiring().providerFactory;
    if (!factory)
        return FutureChain::failed<QList<LLMModel>>(
            std::make_exception_ptr(AnalysisServiceError::providerFactoryMissing()));
    if (m_quitting->isCancelled())
        return FutureChain::failed<QList<LLMModel>>(std::make_exception_ptr(AnalysisCancelledError()));
    return tracked(FutureChain::then(factory->getProvider(type),
                                     [](std::shared_ptr<LLMProvider> provider) { return provider->listModels(); }));
}

ModelAnswerParser::Parsed AIAnalysisService::parseResponse(const QString &answer)
{
    // Single analyses and keyword extraction share the pipeline's minimum word length, so both
    // split words the same way.
    return ModelAnswerParser::parseResponse(answer, ModelAnswerParser::kPipelineMinimumWordLength);
}

QStringList AIAnalysisService::extractKeywords(const QString &text)
{
    return ModelAnswerParser::extractKeywords(text, ModelAnswerParser::kPipelineMinimumWordLength);
}

// Example: "DSC_0042-RAW" matches only "-RAW", giving "DSC_0042", then "dsc_0042". The photo
// "DSC_0042" has the same key, so the two pair.
QString AIAnalysisService::pairingKey(const QString &baseName)
{
    QString key = baseName;
    for (const QString &suffix : pairingSuffixes) {
        // Every suffix is tried once in list order, and several may chop: "X_R_RAW" loses "_RAW"
        // and then "_R", leaving "x". Matching is case-sensitive, so "_Raw" is kept.
        if (key.endsWith(suffix, Qt::CaseSensitive))
            key.chop(suffix.size());
    }
    return key.toLower();
}

std::optional<FileItem> AIAnalysisService::findRelatedFile(const FileItem &photo, const QList<FileItem> &rawFiles,
                                                           const QSet<QString> &usedPaths)
{
    const QString photoBase = baseNameOf(photo.path);
    QList<FileItem> candidates;
    for (const FileItem &raw : rawFiles) {
        // Already used RAWs are skipped, so each RAW pairs with at most one photo.
        if (!usedPaths.contains(raw.path))
            candidates.append(raw);
    }
    // An exact base-name match is preferred over a pairing-key match; within each pass the first
    // candidate in list order wins.
    for (const FileItem &candidate : candidates) {
        if (baseNameOf(candidate.path) == photoBase)
            return candidate;
    }
    const QString photoKey = pairingKey(photoBase);
    for (const FileItem &candidate : candidates) {
        if (pairingKey(baseNameOf(candidate.path)) == photoKey)
            return candidate;
    }
    return std::nullopt;
}

QList<AIAnalysisService::AnalysisUnit> AIAnalysisService::groupIntoAnalysisUnits(const QList<FileItem> &files)
{
    QSet<QString> used;
    QList<AnalysisUnit> units;
    QList<FileItem> photos;
    QList<FileItem> raws;
    // Files that are neither photo nor RAW are dropped. Photos are handled before RAWs so that a
    // paired RAW does not become a unit of its own.
    for (const FileItem &file : files) {
        if (file.fileType == FileType::photo)
            photos.append(file);
        else if (file.fileType == FileType::raw)
            raws.append(file);
    }
    for (const FileItem &photo : photos) {
        // Skips a photo path that appears more than once in the input.
        if (used.contains(photo.path))
            continue;
        if (std::optional<FileItem> twin = findRelatedFile(photo, raws, used)) {
            // For example, "IMG_1.jpg" with "IMG_1.CR2" is shown as "IMG_1 (JPG+RAW)".
            units.append({photo, {photo, *twin}, baseNameOf(photo.path) + jpgRawSuffix});
            used.insert(twin->path);
        } else {
            units.append({photo, {photo}, photo.name});
        }
        used.insert(photo.path);
    }
    for (const FileItem &raw : raws) {
        // Skips RAWs already paired with a photo and repeated RAW paths; those left over become
        // units of their own.
        if (used.contains(raw.path))
            continue;
        units.append({raw, {raw}, raw.name});
        used.insert(raw.path);
    }
    return units;
}

QList<AIAnalysisService::AnalysisUnit> AIAnalysisService::filterAlreadyAnalyzed(const QList<AnalysisUnit> &units)
{
    QList<AnalysisUnit> remaining;
    // Each folder's side file is read once, however many of its photos the
    // batch holds; one that cannot be read or decoded counts as no analysis.
    QHash<QString, std::optional<FolderMetadata>> sideFiles;
    for (const AnalysisUnit &unit : units) {
        const QString folder = MarkdownService::folderOf(unit.primaryFile.path);
        auto stored = sideFiles.constFind(folder);
        if (stored == sideFiles.cend())
            stored = sideFiles.insert(folder, MarkdownService::loadFolderMetadataNow(folder).value);
        const bool analysed =
            stored->has_value() && MarkdownService::storedAnalysis(**stored, unit.primaryFile.path).has_value();
        if (!analysed)
            remaining.append(unit);
    }
    return remaining;
}
