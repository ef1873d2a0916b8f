#pragma once

#include "metadata/AnalysisGateway.h"
#include "models/AIAnalysisSettings.h"
#include "preview/PreviewImageCache.h"
#include "services/AIAnalysisService.h"
#include "services/CommandService.h"
#include "services/DirectoryWatcher.h"
#include "services/ExifToolService.h"
#include "services/FileOperationQueue.h"
#include "services/FileSystemService.h"
#include "services/LLMProviderFactory.h"
#include "services/MarkdownService.h"
#include "services/MetadataService.h"
#include "services/OllamaProcessManager.h"
#include "services/OllamaService.h"
#include "services/PairingService.h"
#include "services/SearchService.h"
#include "services/TemplateService.h"
#include "services/ThumbnailService.h"
#include "services/UndoService.h"
#include "state/NavigationState.h"
#include "state/PreferencesState.h"
#include "state/SelectionState.h"
#include "state/SelectionTracker.h"
#include "state/TransferActivity.h"
#include "state/UIModalState.h"
#include "utilities/SharedValue.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

// The root of the application's state: built once at start-up and handed to
// every view. It owns the four sub-states, the selection tracker and the
// services, builds them in a fixed order, forwards the sub-states' change
// signals as its own `changed()` and keeps the AI settings.
class AppState : public QObject
{
    Q_OBJECT
public:
    explicit AppState(QObject *parent = nullptr);
    ~AppState() override;

    UIModalState &modalState() { return *m_modalState; }
    SelectionState &selectionState() { return *m_selectionState; }
    NavigationState &navigationState() { return *m_navigationState; }
    PreferencesState &preferencesState() { return *m_preferencesState; }
    SelectionTracker &selectionTracker() { return *m_selectionTracker; }
    FileSystemService &fileSystemService() { return *m_fileSystemService; }
    // The explorer's copies, moves and trashing, off the UI thread.
    FileOperationQueue &fileOperationQueue() { return *m_fileOperationQueue; }
    // Which panes have file work on that queue under way, and how far it is.
    TransferActivity &transferActivity() { return *m_transferActivity; }
    PairingService &pairingService() { return *m_pairingService; }
    SearchService &searchService() { return *m_searchService; }
    CommandService &commandService() { return *m_commandService; }
    UndoService &undoService() { return *m_undoService; }
    // The user's templates, stored under "savedTemplatesV2".
    TemplateService &templateService() { return *m_templateService; }
    DirectoryWatcher &directoryWatcher() { return *m_directoryWatcher; }
    MetadataService &metadataService() { return *m_metadataService; }
    ThumbnailService &thumbnailService() { return *m_thumbnailService; }
    // The application's exiftool bridge, used by the views and batch sheets
    // (MetadataService owns a separate one).
    ExifToolService &exifToolService() { return *m_exifToolService; }
    // The local model server's child process, its service and the provider
    // factory that holds the same service.
    OllamaProcessManager &ollamaProcessManager() { return *m_ollamaProcessManager; }
    OllamaService &ollamaService() { return *m_ollamaService; }
    LLMProviderFactory &providerFactory() { return *m_providerFactory; }
    // The folders' "index.md" side files and the analysis pipeline; the
    // pipeline is wired to the factory, the side files and the metadata
    // service by a task on its own executor, shortly after construction.
    MarkdownService &markdownService() { return *m_markdownService; }
    AIAnalysisService &aiAnalysisService() { return *m_aiAnalysisService; }
    // The information sheet's access to the analysis.
    AnalysisGateway &analysisGateway() { return *m_analysisGateway; }
    // The decoded pictures shared by the preview panel and Quick Look. Shared
    // ownership: a decode still running when a view closes may store into it.
    const std::shared_ptr<PreviewImageCache> &previewImageCache() const { return m_previewImageCache; }

    // Read-only views of the sub-states' properties of the same name; changes
    // are made on the sub-state itself.
    bool showAnalysisProgress() const { return m_modalState->showAnalysisProgress(); }
    const QSet<FileItem> &leftPaneSelection() const { return m_selectionState->leftPaneSelection(); }
    const QSet<FileItem> &rightPaneSelection() const { return m_selectionState->rightPaneSelection(); }
    QString leftPanePath() const { return m_navigationState->leftPanePath(); }
    QString rightPanePath() const { return m_navigationState->rightPanePath(); }
    LayoutMode layoutMode() const { return m_preferencesState->layoutMode(); }
    FileTypeFilter fileTypeFilter() const { return m_preferencesState->fileTypeFilter(); }

    const AIAnalysisSettings &analysisSettings() const { return m_analysisSettings; }
    // Setting the value saves nothing; the preferences call saveAISettings().
    void setAnalysisSettings(const AIAnalysisSettings &settings);
    bool forceAnalysisOverride() const { return m_forceAnalysisOverride; }
    void setForceAnalysisOverride(bool force);

    // Whether the configured provider can run an analysis now, and if not,
    // what to fix in Settings. Never fails; the settings are taken as they
    // are at the call.
    QFuture<AnalysisReadiness> checkAIAnalysisReadiness();

    bool isInitializing() const { return m_isInitializing; }

    // The active pane's folder; empty when it has none.
    QString currentPath() const;

    void loadAISettings();
    void saveAISettings();

    // Hands both pane folders, left then right, to the directory watcher.
    void updateDirectoryWatcher();

    // The entries of one folder, hidden files skipped, unsorted and unfiltered;
    // empty when the folder cannot be listed.
    static QList<FileItem> listDirectoryItems(const QString &folder);

    // Re-indexes the palette's files: the entries of the left pane's folder,
    // then those of the right pane's (each when set), duplicates kept. The
    // folders are listed on a worker; the result replaces the search index on
    // the UI thread unless a newer refresh has started meanwhile, so an older
    // listing never replaces a newer one. Never fails: a folder that cannot
    // be listed contributes nothing.
    void refreshSearchIndex();

    // The order in which the constructor built the owned objects, by type name.
    const QStringList &constructionOrder() const { return m_constructionOrder; }

Q_SIGNALS:
    void changed();
    void analysisSettingsChanged();

private:
    void setupStateObservers();
    // Keeps the watcher on both pane folders from now on, starting with the
    // folders restored at launch.
    void setupDirectoryWatcher();

    QStringList m_constructionOrder;
    UIModalState *m_modalState = nullptr;
    SelectionState *m_selectionState = nullptr;
    NavigationState *m_navigationState = nullptr;
    PreferencesState *m_preferencesState = nullptr;
    SelectionTracker *m_selectionTracker = nullptr;
    FileSystemService *m_fileSystemService = nullptr;
    PairingService *m_pairingService = nullptr;
    SearchService *m_searchService = nullptr;
    CommandService *m_commandService = nullptr;
    TemplateService *m_templateService = nullptr;
    UndoService *m_undoService = nullptr;
    DirectoryWatcher *m_directoryWatcher = nullptr;
    std::unique_ptr<MetadataService> m_metadataService;
    std::unique_ptr<ThumbnailService> m_thumbnailService;
    std::unique_ptr<ExifToolService> m_exifToolService;
    std::shared_ptr<PreviewImageCache> m_previewImageCache = std::make_shared<PreviewImageCache>();
    std::unique_ptr<FileOperationQueue> m_fileOperationQueue;
    TransferActivity *m_transferActivity = nullptr;
    OllamaProcessManager *m_ollamaProcessManager = nullptr;
    std::unique_ptr<OllamaService> m_ollamaService;
    std::unique_ptr<LLMProviderFactory> m_providerFactory;
    std::unique_ptr<MarkdownService> m_markdownService;
    // Declared after what it points to, so it goes first.
    std::unique_ptr<AIAnalysisService> m_aiAnalysisService;
    std::unique_ptr<AnalysisGateway> m_analysisGateway;
    AIAnalysisSettings m_analysisSettings;
    // The selected model of `m_analysisSettings`, for a readiness check in flight.
    std::shared_ptr<SharedValue<QString>> m_selectedModel = std::make_shared<SharedValue<QString>>();
    bool m_forceAnalysisOverride = false;
    bool m_isInitializing = true;
    // The newest refresh of the search index; older ones are dropped.
    std::atomic<quint64> m_searchRefreshGeneration = 0;
    // Declared last: destroyed first, waiting for a listing still running.
    QThreadPool m_searchIndexPool;
};
