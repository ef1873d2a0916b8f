#include "state/AppState.h"

#include "platform/LogError.h"
#include "platform/UserDefaults.h"
#include "services/FileBatchRun.h"
#include "services/ImageEncoder.h"
#include "services/KeychainManager.h"
#include "state/AIReadinessCheck.h"
#include "state/AppAnalysisGateway.h"
#include "utilities/ContinueOn.h"

#include <QTimer>
#include <QtConcurrent>

namespace {
const QString aiSettingsKey = QStringLiteral("aiAnalysisSettings");
}

AppState::AppState(QObject *parent) : QObject(parent)
{
    auto built = [this](const char *name) { m_constructionOrder.append(QString::fromLatin1(name)); };
    m_modalState = new UIModalState(this);
    built("UIModalState");
    m_selectionState = new SelectionState(this);
    built("SelectionState");
    m_navigationState = new NavigationState(this);
    built("NavigationState");
    m_preferencesState = new PreferencesState(this);
    built("PreferencesState");
    m_selectionTracker = new SelectionTracker(this);
    built("SelectionTracker");
    m_fileSystemService = new FileSystemService(this);
    built("FileSystemService");
    // Facts of images, with an exiftool bridge of its own and a cache of 1000 files.
    m_metadataService =
        std::make_unique<MetadataService>(std::make_unique<ExifToolService>(), MetadataService::kCacheCapacity);
    built("MetadataService");
    m_pairingService = new PairingService(this);
    built("PairingService");
    m_templateService = new TemplateService(QStringLiteral("savedTemplatesV2"), this);
    built("TemplateService");
    m_searchService = new SearchService(this);
    built("SearchService");
    m_commandService = new CommandService(this);
    m_commandService->registerCommands();
    built("CommandService");
    m_thumbnailService = std::make_unique<ThumbnailService>(
        ThumbnailService::kCacheCapacity,
        QSize(ThumbnailService::kThumbnailPixelSize, ThumbnailService::kThumbnailPixelSize));
    built("ThumbnailService");
    m_undoService = new UndoService(this);
    built("UndoService");
    m_exifToolService = std::make_unique<ExifToolService>();
    built("ExifToolService");
    m_directoryWatcher = new DirectoryWatcher(this);
    built("DirectoryWatcher");
    m_ollamaProcessManager = new OllamaProcessManager(this);
    built("OllamaProcessManager");
    m_markdownService = std::make_unique<MarkdownService>();
    built("MarkdownService");
    m_aiAnalysisService = std::make_unique<AIAnalysisService>();
    built("AIAnalysisService");

    // Not one of the listed services: the worker of the explorer's transfers.
    m_fileOperationQueue = std::make_unique<FileOperationQueue>(*m_fileSystemService);
    m_transferActivity = new TransferActivity(this);

    // One listing at a time: a newer refresh waits for the one running and
    // drops those queued before it.
    m_searchIndexPool.setMaxThreadCount(1);

    m_analysisSettings = AIAnalysisSettings();
    m_selectedModel->set(m_analysisSettings.selectedModel);
    m_forceAnalysisOverride = false;
    m_isInitializing = true;
    // The factory and the rest of the application share one local model service.
    m_ollamaService = std::make_unique<OllamaService>(m_ollamaProcessManager);
    built("OllamaService");
    m_providerFactory = std::make_unique<LLMProviderFactory>(m_ollamaProcessManager, m_ollamaService.get());
    built("LLMProviderFactory");

    m_pairingService->setMetadataService(m_metadataService.get());
    m_analysisGateway = std::make_unique<AppAnalysisGateway>(*this);
    // Not awaited: until it has run, analyses fail as not configured.
    m_aiAnalysisService->configure(m_providerFactory.get(), m_markdownService.get(), m_metadataService.get());
    loadAISettings();
    setupStateObservers();
    setupDirectoryWatcher();
    QTimer::singleShot(0, this, [this] { m_isInitializing = false; });
}

AppState::~AppState()
{
    // The application is quitting. Work still under way uses the services
    // destroyed below (and the file service, which goes with this object),
    // so all of it is stopped and its workers joined first; each file in
    // hand is finished whole.
    //
    // Batch runs whose sheet has closed belong to this object: they stop
    // before their next file and wait for the one in hand.
    const QList<FileBatchRun *> runs = findChildren<FileBatchRun *>(Qt::FindDirectChildrenOnly);
    for (FileBatchRun *run : runs)
        run->stop();
    qDeleteAll(runs);
    // The analysis: requests aborted, a save or metadata write in hand ended.
    m_aiAnalysisService->shutDown();
    // A transfer still running uses the file service.
    m_fileOperationQueue.reset();
    m_searchIndexPool.waitForDone();
    // Process-wide workers that outlive this object: no decoder or keyring
    // call may still run while the program's static data is destroyed.
    ImageEncoder::waitForEncodings();
    KeychainManager::shared().waitForIdle();
}

void AppState::setupStateObservers()
{
    connect(m_modalState, &UIModalState::changed, this, &AppState::changed);
    connect(m_selectionState, &SelectionState::changed, this, &AppState::changed);
    connect(m_navigationState, &NavigationState::changed, this, &AppState::changed);
    connect(m_preferencesState, &PreferencesState::changed, this, &AppState::changed);
}

void AppState::setupDirectoryWatcher()
{
    // NavigationState announces a pane folder after storing it, so both
    // folders can be read back as they are after the change.
    connect(m_navigationState, &NavigationState::leftPanePathChanged, this, &AppState::updateDirectoryWatcher);
    connect(m_navigationState, &NavigationState::rightPanePathChanged, this, &AppState::updateDirectoryWatcher);
    updateDirectoryWatcher();
}

void AppState::updateDirectoryWatcher()
{
    m_directoryWatcher->updateWatchedDirectories(m_navigationState->leftPanePath(), m_navigationState->rightPanePath());
}

void AppState::setAnalysisSettings(const AIAnalysisSettings &settings)
{
    m_analysisSettings = settings;
    m_selectedModel->set(settings.selectedModel);
    Q_EMIT analysisSettingsChanged();
    Q_EMIT changed();
}

void AppState::setForceAnalysisOverride(bool force)
{
    m_forceAnalysisOverride = force;
    Q_EMIT changed();
}

QString AppState::currentPath() const
{
    return m_selectionState->activePane() == PaneIdentifier::right ? m_navigationState->rightPanePath()
                                                                   : m_navigationState->leftPanePath();
}

QFuture<AnalysisReadiness> AppState::checkAIAnalysisReadiness()
{
    AIReadinessCheck check(*m_ollamaService, KeychainManager::shared(), *m_aiAnalysisService);
    // The model is read again where the check uses it: it may be changed in
    // Settings while the check waits on a service.
    return check.run(m_analysisSettings, [selected = m_selectedModel] { return selected->get(); });
}

void AppState::loadAISettings()
{
    const QVariant stored = UserDefaults::store().value(aiSettingsKey);
    const bool isData = stored.typeId() == QMetaType::QByteArray || stored.typeId() == QMetaType::QString;
    if (isData) {
        if (std::optional<AIAnalysisSettings> settings = AIAnalysisSettings::fromJson(stored.toByteArray())) {
            settings->enabled = true;
            setAnalysisSettings(*settings);
            return;
        }
    }
    QV_LOG_ERROR(QStringLiteral("No saved AI settings found, using defaults - Provider: ") +
                     providerText(m_analysisSettings.selectedProvider) + QStringLiteral(", Model: ") +
                     m_analysisSettings.selectedModel,
                 LogCategory::Ollama);
}

void AppState::saveAISettings()
{
    if (m_isInitializing)
        return;
    UserDefaults::store().setValue(aiSettingsKey, m_analysisSettings.toJson());
}

QList<FileItem> AppState::listDirectoryItems(const QString &folder)
{
    FileResult<QList<FileItem>> listing = FileSystemService::readDirectory(folder);
    return listing.error ? QList<FileItem>() : std::move(listing.value);
}

void AppState::refreshSearchIndex()
{
    const quint64 generation = ++m_searchRefreshGeneration;
    // The facts of the old index would only compete with the listing for the disk.
    m_searchService->cancelMetadataFill();
    const QString left = m_navigationState->leftPanePath();
    const QString right = m_navigationState->rightPanePath();
    QFuture<std::optional<SearchIndex>> listing =
        QtConcurrent::run(&m_searchIndexPool, [this, generation, left, right] {
            // Refreshes queue up behind one another; one already superseded is skipped.
            if (m_searchRefreshGeneration.load() != generation)
                return std::optional<SearchIndex>();
            // The two folders are listed and their names prepared side by
            // side: a listing is mostly waiting for the file system, and the
            // panes may be on different disks.
            const auto indexOf = [](const QString &folder) {
                return folder.isEmpty() ? SearchIndex() : SearchIndex::build(listDirectoryItems(folder));
            };
            QFuture<SearchIndex> rightIndex = QtConcurrent::run(indexOf, right);
            SearchIndex leftIndex = indexOf(left);
            return std::optional<SearchIndex>(SearchIndex::joined(std::move(leftIndex), rightIndex.takeResult()));
        });
    continueOn(listing, this, [this, generation](std::optional<SearchIndex> &index) {
        if (!index || generation != m_searchRefreshGeneration.load())
            return;
        m_searchService->indexFiles(std::move(*index));
        m_searchService->fillMetadataCache();
    });
}
