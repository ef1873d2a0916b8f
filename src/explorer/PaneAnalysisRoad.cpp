/*
 * Drives an analysis request through two asynchronous checks: a worker-thread scan of the folders'
 * side files for earlier analyses, then the app state's AI readiness check. `m_checking` is true
 * while either check runs, and together with the override alert, the setup alert and the progress
 * overlay it makes `isBusy` refuse new requests. The override alert's answers come back through
 * `applyOverrideChoice`, which stores the choice on the app state and then runs the readiness
 * check.
 */
#include "explorer/PaneAnalysisRoad.h"

#include "explorer/ExplorerPaneState.h"
#include "services/MarkdownService.h"
#include "state/AppState.h"
#include "utilities/ContinueOn.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

PaneAnalysisRoad::PaneAnalysisRoad(ExplorerPaneState &state, QObject *parent) : QObject(parent), m_state(state) {}

bool PaneAnalysisRoad::isBusy() const
{
    return m_checking || m_state.showAnalysisOverrideConfirmation() || m_state.showSetupRequiredAlert() ||
           m_state.appState().showAnalysisProgress();
}

void PaneAnalysisRoad::handleAnalyzeSelectedImages()
{
    // Requests from an inactive pane, with nothing selected or while busy are dropped before the
    // selection is scanned.
    if (!m_state.isActivePane() || m_state.selection().isEmpty() || isBusy())
        return;
    QList<FileItem> images;
    for (const FileItem &item : m_state.selection()) {
        // Folders and files that are neither photo nor RAW are left out; if none remain, nothing
        // starts.
        if (!item.isDirectory && (item.fileType == FileType::photo || item.fileType == FileType::raw))
            images.append(item);
    }
    if (images.isEmpty())
        return;
    checkExistingAnalysis(images);
}

bool PaneAnalysisRoad::anyAnalysed(const QList<FileItem> &images)
{
    // One read per folder: every image of a folder is looked up in the same
    // parse, so all of them see the same side file.
    QHash<QString, std::optional<FolderMetadata>> folders;
    for (const FileItem &image : images) {
        const QString folder = MarkdownService::folderOf(image.path);
        // Keyed by folder path; a load that fails is cached as none, so it is not retried for
        // later images of the same folder.
        auto found = folders.constFind(folder);
        if (found == folders.constEnd()) {
            const auto loaded = MarkdownService::loadFolderMetadataNow(folder);
            found = folders.insert(folder, loaded.ok() ? loaded.value : std::nullopt);
        }
        // Returns at the first analysed image, so folders after it are never read.
        if (*found && MarkdownService::storedAnalysis(**found, image.path))
            return true;
    }
    return false;
}

void PaneAnalysisRoad::checkExistingAnalysis(const QList<FileItem> &images)
{
    m_checking = true;
    // The image list is captured by copy for the worker; the callback clears `m_checking` before
    // choosing the alert or the readiness check.
    continueOn(QtConcurrent::run([images] { return anyAnalysed(images); }), this, [this](bool analysed) {
        m_checking = false;
        if (analysed)
            m_state.setShowAnalysisOverrideConfirmation(true);
        else
            startAnalysisIfReady();
        Q_EMIT checkFinished();
    });
}

void PaneAnalysisRoad::applyOverrideChoice(bool overrideExisting)
{
    m_state.setShowAnalysisOverrideConfirmation(false);
    // The choice is stored before the readiness check, so it is already in place when the overlay
    // is requested.
    m_state.appState().setForceAnalysisOverride(overrideExisting);
    startAnalysisIfReady();
}

void PaneAnalysisRoad::dismissOverrideConfirmation()
{
    m_state.setShowAnalysisOverrideConfirmation(false);
}

void PaneAnalysisRoad::dismissSetupRequired()
{
    m_state.setSetupRequired(false);
}

void PaneAnalysisRoad::startAnalysisIfReady()
{
    m_checking = true;
    AppState &appState = m_state.appState();
    continueOn(appState.checkAIAnalysisReadiness(), this, [this, &appState](const AnalysisReadiness &readiness) {
        m_checking = false;
        if (readiness.ready) {
            // Ready opens the overlay through the modal state and announces the change. Not ready
            // with no message shows nothing, but `readinessChecked` is still emitted.
            appState.modalState().setShowAnalysisProgress(true);
            Q_EMIT appState.changed();
        } else if (readiness.message) {
            m_state.setSetupRequired(true, *readiness.message);
        }
        Q_EMIT readinessChecked(readiness.ready);
    });
}
