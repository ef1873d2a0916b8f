#pragma once

#include "explorer/DisplayItemIndex.h"
#include "explorer/ExplorerTypes.h"

#include "models/DisplayItem.h"
#include "models/FileMetadata.h"
#include "models/SelectionTotals.h"
#include "state/AppEnums.h"

#include <QObject>
#include <QSet>

#include <optional>

class AppState;

// The state of one explorer pane, living as long as the pane: its listing,
// what it shows of it, loading and error, view mode and sort order, and the
// lookup tables between files and shown items. Two inputs are not held here
// but in the application's state: the pane's folder (NavigationState) and its
// selection (SelectionState); `path()` and `selection()` read them, and the
// setters write them there.
//
// Loading: `loadFiles` lists the folder on a worker thread; the result is
// applied on the UI thread only if no newer load has started since, so a slow,
// older listing never replaces a newer folder's items.
class ExplorerPaneState : public QObject
{
    Q_OBJECT
public:
    // Cells per row assumed until the grid has been measured.
    static constexpr int initialItemsPerRow = 4;

    ExplorerPaneState(AppState &appState, PaneIdentifier pane, QObject *parent = nullptr);
    ~ExplorerPaneState() override;

    AppState &appState() const { return m_appState; }
    PaneIdentifier pane() const { return m_pane; }

    // The pane's folder; empty for none.
    QString path() const;
    void setPath(const QString &path);
    const QSet<FileItem> &selection() const;
    const SelectionTotals &selectionTotals() const;
    void setSelection(const QSet<FileItem> &selection);
    // Adds and removes a few files; costs what the change costs, whatever
    // the selection's size.
    void changeSelection(const QList<FileItem> &added, const QList<FileItem> &removed);

    const QList<FileItem> &files() const { return m_files; }
    const QList<DisplayItem> &displayItems() const { return m_displayItems; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<FolderStats> &folderStats() const { return m_folderStats; }

    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode);
    SortOrder sortOrder() const { return m_sortOrder; }
    // Re-sorts only when the order actually changes.
    void setSortOrder(SortOrder order);

    const DisplayItemIndex &index() const { return m_index; }
    std::optional<QUuid> displayItemID(const QUuid &fileId) const { return m_index.displayItemID(fileId); }
    const QSet<QUuid> &selectedDisplayItemIDs() const { return m_selectedDisplayItemIDs; }
    bool isSelected(const DisplayItem &item) const { return m_selectedDisplayItemIDs.contains(item.id()); }

    const std::optional<DisplayItem> &lastClickedItem() const { return m_lastClickedItem; }
    void setLastClickedItem(const DisplayItem &item) { m_lastClickedItem = item; }

    int gridItemsPerRow() const { return m_gridItemsPerRow; }
    void setGridItemsPerRow(int count) { m_gridItemsPerRow = std::max(1, count); }

    const std::optional<FileMetadata> &selectedFileMetadata() const { return m_selectedFileMetadata; }
    bool isLoadingMetadata() const { return m_isLoadingMetadata; }
    void setSelectedFileMetadata(const std::optional<FileMetadata> &metadata, bool loading);

    bool isScrolling() const { return m_isScrolling; }
    void setScrolling(bool scrolling);
    bool isDragSelecting() const { return m_isDragSelecting; }
    void setDragSelecting(bool dragging) { m_isDragSelecting = dragging; }

    // Lists the folder (or empties the pane when it has none).
    void loadFiles();
    // Lists the folder again and, as on entering a folder, drops from the
    // selection what the listing no longer holds: after work that may have
    // taken selected files away, so nothing gone stays selected.
    void reloadDroppingUnlisted();
    // `files` as the file service lists them: folders first, then files,
    // each in name order.
    void applyLoadedFiles(const QList<FileItem> &files);
    void handleLoadError(const QString &error);
    // Orders `files` by the sort order, then rebuilds the display items.
    void sortFiles();
    // Filters and pairs `files` into the display items, then rebuilds the index.
    void updateDisplayItems();
    // Brings the selected ids and the selection flags in line with the
    // selection and the current index.
    void syncSelectedDisplayItemIDs();
    void refreshFolderStats();

    // The analysis road's alerts: "Override Existing Analysis?" and "Setup
    // Required" with its message. The view shows an alert while its flag is
    // set and clears the flag when the alert closes.
    bool showAnalysisOverrideConfirmation() const { return m_showAnalysisOverrideConfirmation; }
    void setShowAnalysisOverrideConfirmation(bool show);
    bool showSetupRequiredAlert() const { return m_showSetupRequiredAlert; }
    const QString &setupRequiredMessage() const { return m_setupRequiredMessage; }
    void setSetupRequired(bool show, const QString &message = {});

    // Makes this pane the active one.
    void activatePane();
    bool isActivePane() const;

Q_SIGNALS:
    void displayItemsChanged();
    // isLoading, error or the folder changed.
    void contentStateChanged();
    void folderStatsChanged();
    void viewModeChanged(ViewMode mode);
    void sortOrderChanged(SortOrder order);
    void selectedMetadataChanged();
    void scrollingChanged(bool scrolling);
    void analysisAlertsChanged();
    // A listing was applied; the thumbnails of its images may be warmed.
    void listingApplied(const QList<FileItem> &files);

private:
    void rebuildDisplayItemIndex();
    // A pane moved to another folder keeps selected only what it can show
    // there: nothing of the old folder lingers for the summary and the tools.
    void dropSelectionOutside(const QString &folder);
    void dropSelectionNotIn(const QList<FileItem> &listing);

    AppState &m_appState;
    const PaneIdentifier m_pane;
    QList<FileItem> m_files;
    // The order m_files is in, so it is sorted only when that differs.
    SortOrder m_filesOrder = SortOrder::name;
    QList<DisplayItem> m_displayItems;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    ViewMode m_viewMode = ViewMode::grid;
    SortOrder m_sortOrder = SortOrder::name;
    std::optional<DisplayItem> m_lastClickedItem;
    std::optional<FolderStats> m_folderStats;
    int m_gridItemsPerRow = initialItemsPerRow;
    std::optional<FileMetadata> m_selectedFileMetadata;
    bool m_isLoadingMetadata = false;
    bool m_isScrolling = false;
    bool m_isDragSelecting = false;
    DisplayItemIndex m_index;
    QSet<QUuid> m_selectedDisplayItemIDs;
    // Bumped by every load; a listing or statistics result from an older load
    // is dropped.
    quint64 m_loadGeneration = 0;
    // The folder the last load was for, and whether the listing of a newly
    // entered folder (or of a reload that drops the unlisted) is still to
    // trim the selection.
    QString m_loadedFolder;
    bool m_trimSelectionOnListing = false;
    bool m_showAnalysisOverrideConfirmation = false;
    bool m_showSetupRequiredAlert = false;
    QString m_setupRequiredMessage;
};
