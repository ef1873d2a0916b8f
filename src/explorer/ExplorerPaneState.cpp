/*
 * Drives one pane from a folder to its shown items. loadFiles starts an asynchronous listing
 * tagged with a generation, and only the newest load's result reaches applyLoadedFiles or
 * handleLoadError. Applying a listing does these steps in order: it trims the selection if armed,
 * sorts, filters and pairs the files into display items, rebuilds the index, then syncs the
 * selection flags. The folder and the selection live in the application state and are read and
 * written through it. Folder statistics follow on a later event-loop turn under the same
 * generation check.
 */
#include "explorer/ExplorerPaneState.h"
#include "utilities/ContinueOn.h"

#include "explorer/FolderListing.h"
#include "explorer/FolderStatistics.h"
#include "explorer/ListingOrder.h"

#include "state/AppState.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {
// Takes off the pane's selection the files `drop` picks, in one change.
template <typename Predicate> void dropSelectedWhere(ExplorerPaneState &state, Predicate drop)
{
    QList<FileItem> dropped;
    // Matches are gathered first and removed in one change afterwards, because changing the
    // selection while iterating the very set selection() refers to would disturb the loop.
    for (const FileItem &file : state.selection())
        if (drop(file))
            dropped.append(file);
    if (!dropped.isEmpty())
        state.changeSelection({}, dropped);
}
} // namespace

ExplorerPaneState::ExplorerPaneState(AppState &appState, PaneIdentifier pane, QObject *parent)
    : QObject(parent), m_appState(appState), m_pane(pane)
{
    // The palette's index covers the folders on screen: every folder load of
    // either pane re-indexes both.
    connect(this, &ExplorerPaneState::listingApplied, &appState, [&appState] { appState.refreshSearchIndex(); });
}

ExplorerPaneState::~ExplorerPaneState() = default;

QString ExplorerPaneState::path() const
{
    const NavigationState &navigation = m_appState.navigationState();
    return m_pane == PaneIdentifier::right ? navigation.rightPanePath() : navigation.leftPanePath();
}

void ExplorerPaneState::setPath(const QString &path)
{
    NavigationState &navigation = m_appState.navigationState();
    if (m_pane == PaneIdentifier::right)
        navigation.setRightPanePath(path);
    else
        navigation.setLeftPanePath(path);
}

const QSet<FileItem> &ExplorerPaneState::selection() const
{
    return m_appState.selectionState().paneSelection(m_pane);
}

const SelectionTotals &ExplorerPaneState::selectionTotals() const
{
    return m_appState.selectionState().paneTotals(m_pane);
}

void ExplorerPaneState::setSelection(const QSet<FileItem> &selection)
{
    m_appState.selectionState().setPaneSelection(m_pane, selection);
}

void ExplorerPaneState::changeSelection(const QList<FileItem> &added, const QList<FileItem> &removed)
{
    m_appState.selectionState().changePaneSelection(m_pane, added, removed);
}

void ExplorerPaneState::setViewMode(ViewMode mode)
{
    // An unchanged value returns early and emits nothing; the other setters guard the same way.
    if (m_viewMode == mode)
        return;
    m_viewMode = mode;
    Q_EMIT viewModeChanged(mode);
}

void ExplorerPaneState::setSortOrder(SortOrder order)
{
    if (m_sortOrder == order)
        return;
    m_sortOrder = order;
    Q_EMIT sortOrderChanged(order);
    // Sorting follows the signal; m_filesOrder still names the old order, so sortFiles knows where
    // the list starts from.
    sortFiles();
}

void ExplorerPaneState::setSelectedFileMetadata(const std::optional<FileMetadata> &metadata, bool loading)
{
    // Nothing to tell when there were no facts and still are none (every
    // change of a selection of several files says so).
    if (!metadata && !m_selectedFileMetadata && loading == m_isLoadingMetadata)
        return;
    m_selectedFileMetadata = metadata;
    m_isLoadingMetadata = loading;
    Q_EMIT selectedMetadataChanged();
}

void ExplorerPaneState::setScrolling(bool scrolling)
{
    if (m_isScrolling == scrolling)
        return;
    m_isScrolling = scrolling;
    Q_EMIT scrollingChanged(scrolling);
}

void ExplorerPaneState::loadFiles()
{
    const QString folder = path();
    // Each call takes a new generation: if load 5 is overtaken by load 6, load 5's listing returns
    // unused when it arrives.
    const quint64 generation = ++m_loadGeneration;
    // A reload of the same folder keeps the selection; entering another one
    // drops what belongs elsewhere at once, the rest once it is listed.
    if (folder != m_loadedFolder) {
        m_loadedFolder = folder;
        // An empty folder never arms the trim, and dropSelectionOutside drops the whole selection
        // when the folder is empty.
        m_trimSelectionOnListing = !folder.isEmpty();
        dropSelectionOutside(folder);
    }
    if (folder.isEmpty()) {
        // A listing still under way belongs to an older load and will be
        // dropped, so it cannot end the loading state: end it here.
        m_isLoading = false;
        m_files.clear();
        m_folderStats.reset();
        updateDisplayItems();
        Q_EMIT folderStatsChanged();
        Q_EMIT contentStateChanged();
        return;
    }
    m_isLoading = true;
    m_error.reset();
    Q_EMIT contentStateChanged();
    QPointer<ExplorerPaneState> self(this);
    continueOn(FolderListing::listAsync(m_appState.fileSystemService(), folder), this,
               [self, generation](const FolderListingResult &result) {
                   if (!self || generation != self->m_loadGeneration)
                       return;
                   if (result.error)
                       self->handleLoadError(*result.error);
                   else
                       self->applyLoadedFiles(result.files);
               });
}

void ExplorerPaneState::reloadDroppingUnlisted()
{
    // Arming the trim here makes even a reload of the same folder drop vanished files; an empty
    // path arms nothing.
    m_trimSelectionOnListing = !path().isEmpty();
    loadFiles();
}

void ExplorerPaneState::applyLoadedFiles(const QList<FileItem> &files)
{
    m_files = files;
    // Listings arrive in name order, so the recorded order is reset and sortFiles reorders only
    // for another sort order.
    m_filesOrder = SortOrder::name;
    // The flag is read and cleared in one step, and the trim runs before sortFiles so the selected
    // ids built next already see the trimmed selection.
    if (std::exchange(m_trimSelectionOnListing, false))
        dropSelectionNotIn(m_files);
    sortFiles();
    // Loading ends only after the new display items exist; listingApplied goes out last, after the
    // statistics are scheduled.
    m_isLoading = false;
    Q_EMIT contentStateChanged();
    refreshFolderStats();
    Q_EMIT listingApplied(m_files);
}

void ExplorerPaneState::dropSelectionOutside(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    // A file stays when its parent folder equals the cleaned path: x.jpg under /a/b stays when
    // entering /a/b/, since both sides become /a/b.
    dropSelectedWhere(
        *this, [&](const FileItem &file) { return folder.isEmpty() || QFileInfo(file.path).absolutePath() != clean; });
}

void ExplorerPaneState::dropSelectionNotIn(const QList<FileItem> &listing)
{
    if (selection().isEmpty())
        return;
    // A set gives each membership test a hash lookup instead of a scan of the listing per selected
    // file.
    const QSet<FileItem> listed(listing.cbegin(), listing.cend());
    dropSelectedWhere(*this, [&](const FileItem &file) { return !listed.contains(file); });
}

void ExplorerPaneState::handleLoadError(const QString &error)
{
    // A failed listing cancels the pending trim and leaves the previous files and display items as
    // they were.
    m_trimSelectionOnListing = false;
    m_error = error;
    m_isLoading = false;
    m_folderStats.reset();
    Q_EMIT folderStatsChanged();
    Q_EMIT contentStateChanged();
}

void ExplorerPaneState::sortFiles()
{
    m_files = orderedListing(std::move(m_files), m_filesOrder, m_sortOrder);
    m_filesOrder = m_sortOrder;
    updateDisplayItems();
}

void ExplorerPaneState::updateDisplayItems()
{
    const FileTypeFilter filter = m_appState.preferencesState().fileTypeFilter();
    QList<FileItem> kept;
    kept.reserve(m_files.size());
    for (const FileItem &file : std::as_const(m_files))
        if (matches(filter, file))
            kept.append(file);
    m_displayItems = m_appState.pairingService().createDisplayItems(kept, filter);
    rebuildDisplayItemIndex();
}

void ExplorerPaneState::rebuildDisplayItemIndex()
{
    m_index = DisplayItemIndex(m_displayItems);
    // The tracker's flags of the previous listing's items are dropped: their
    // ids never come back, and a long session would otherwise keep them all.
    m_appState.selectionTracker().prune(m_pane, m_index.allDisplayIds());
    // Views take the new rows first, so the flags set next find their rows.
    Q_EMIT displayItemsChanged();
    syncSelectedDisplayItemIDs();
}

void ExplorerPaneState::syncSelectedDisplayItemIDs()
{
    const QSet<FileItem> &selected = selection();
    // With a change under way only its files are examined; without one the ids and flags are
    // recomputed from the whole selection.
    if (const std::optional<SelectionState::Change> &change = m_appState.selectionState().currentChange()) {
        // Only the display items of the changed files can change: one whose
        // file left the selection stays selected while another of its files
        // (the other half of a pair) is still selected.
        QSet<QUuid> turnedOn;
        QSet<QUuid> turnedOff;
        for (const FileItem &file : change->added)
            if (const std::optional<QUuid> id = m_index.displayItemIDForPath(file.path))
                turnedOn.insert(*id);
        for (const FileItem &file : change->removed) {
            const std::optional<QUuid> id = m_index.displayItemIDForPath(file.path);
            const std::optional<int> row = id ? m_index.rowOf(*id) : std::nullopt;
            // Skips files with no shown item, and items the same change turns on, so no id lands
            // in both sets.
            if (!row || turnedOn.contains(*id))
                continue;
            // Example: an item holding A and B with both selected; removing A finds B still
            // selected, so the item stays on.
            bool stillSelected = false;
            for (const FileItem &other : m_displayItems[*row].files())
                stillSelected = stillSelected || selected.contains(other);
            if (!stillSelected)
                turnedOff.insert(*id);
        }
        m_selectedDisplayItemIDs.subtract(turnedOff);
        m_selectedDisplayItemIDs.unite(turnedOn);
        m_appState.selectionTracker().changeFlags(m_pane, turnedOn, turnedOff);
        return;
    }
    m_selectedDisplayItemIDs = m_index.displayIdsOf(selected);
    m_appState.selectionTracker().updateSelection(selected, m_index.pathToDisplayItemID(), m_pane);
}

void ExplorerPaneState::refreshFolderStats()
{
    const QString folder = path();
    if (folder.isEmpty()) {
        m_folderStats.reset();
        Q_EMIT folderStatsChanged();
        return;
    }
    // The generation is captured now and checked when the timer fires, so a newer load makes this
    // computation return unused.
    const quint64 generation = m_loadGeneration;
    // Zero delay runs the computation on a later event-loop turn, after applyLoadedFiles has
    // emitted listingApplied.
    QTimer::singleShot(0, this, [this, generation, folder] {
        if (generation != m_loadGeneration)
            return;
        m_folderStats = computeFolderStats(m_files, folder);
        Q_EMIT folderStatsChanged();
    });
}

void ExplorerPaneState::activatePane()
{
    m_appState.selectionState().setActivePane(m_pane);
}

bool ExplorerPaneState::isActivePane() const
{
    return m_appState.selectionState().activePane() == m_pane;
}

void ExplorerPaneState::setShowAnalysisOverrideConfirmation(bool show)
{
    if (m_showAnalysisOverrideConfirmation == show)
        return;
    m_showAnalysisOverrideConfirmation = show;
    Q_EMIT analysisAlertsChanged();
}

void ExplorerPaneState::setSetupRequired(bool show, const QString &message)
{
    // The message is kept only when showing; hiding leaves the last one, and a new message while
    // already shown emits nothing.
    if (show)
        m_setupRequiredMessage = message;
    if (m_showSetupRequiredAlert == show)
        return;
    m_showSetupRequiredAlert = show;
    Q_EMIT analysisAlertsChanged();
}
