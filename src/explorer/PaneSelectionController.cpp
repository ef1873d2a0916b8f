/*
 * Turns one pane's clicks, double clicks and keys into changes of its selection, folder or opened
 * file, all written through ExplorerPaneState. The selection state is shared by all panes, so its
 * signals are filtered by pane identity. Every selection change of this pane goes through
 * handleSelectionChange, which resyncs the selected ids and, unless a drag selection is under way,
 * starts an asynchronous read of the single selected image's metadata and schedules the preview
 * image update. A reveal request is stored and answered by the next applied listing, or at once
 * when the pane is not loading.
 */
#include "explorer/PaneSelectionController.h"
#include "utilities/ContinueOn.h"

#include "explorer/ExplorerPaneState.h"
#include "explorer/SelectionFilters.h"

#include "platform/FileNames.h"
#include "platform/LogError.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "services/FileOperationError.h"
#include "state/AppState.h"

#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QTimer>

PaneSelectionController::PaneSelectionController(ExplorerPaneState &state, QObject *parent)
    : QObject(parent), m_state(state), m_fileOpener([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    connect(&state.appState().selectionState(), &SelectionState::paneSelectionChanged, this,
            [this](PaneIdentifier pane) {
                if (pane == m_state.pane())
                    handleSelectionChange();
            });
    connect(&state.appState().selectionState(), &SelectionState::revealRequested, this,
            [this](PaneIdentifier pane, const QString &path) {
                if (pane == m_state.pane())
                    revealWhenListed(path);
            });
    // Each applied listing tries the stored reveal; with none stored, revealPending returns at
    // once.
    connect(&state, &ExplorerPaneState::listingApplied, this, &PaneSelectionController::revealPending);
}

void PaneSelectionController::revealWhenListed(const QString &path)
{
    m_pendingReveal = path;
    if (!m_state.isLoading())
        revealPending();
}

void PaneSelectionController::revealPending()
{
    // std::exchange empties the stored path before the lookup, so a request is tried exactly once.
    const QString path = std::exchange(m_pendingReveal, QString());
    if (path.isEmpty())
        return;
    // Emits only when the path maps to a display item and that item still has a row.
    if (const std::optional<QUuid> id = m_state.index().displayItemIDForPath(path))
        if (const std::optional<int> row = m_state.index().rowOf(*id))
            Q_EMIT revealRequested(*row);
}

void PaneSelectionController::handleItemClick(const DisplayItem &item, Qt::KeyboardModifiers modifiers)
{
    m_state.activatePane();
    const QList<FileItem> files = item.files();
    if (modifiers & Qt::ControlModifier) {
        // Each file toggles on its own: a pair with one file selected ends with
        // the other one selected. Changed in place, so a toggle in a large
        // selection costs no more than in a small one.
        QList<FileItem> added;
        QList<FileItem> removed;
        for (const FileItem &file : files)
            (m_state.selection().contains(file) ? removed : added).append(file);
        // The clicked item becomes the anchor for a later Shift-click even when the toggle removed
        // its files.
        m_state.setLastClickedItem(item);
        m_state.changeSelection(added, removed);
        return;
    }
    QSet<FileItem> selection = m_state.selection();
    if (modifiers & Qt::ShiftModifier) {
        // A Shift-click range only grows the current selection, and the anchor is left unchanged:
        // with the anchor at row 2, clicking row 5 adds rows 2 to 5, and then clicking row 0 adds
        // rows 0 to 2 while keeping 3 to 5.
        const std::optional<DisplayItem> &anchor = m_state.lastClickedItem();
        std::optional<int> anchorRow;
        if (anchor)
            anchorRow = m_state.index().rowOf(anchor->id());
        const std::optional<int> clickedRow = m_state.index().rowOf(item.id());
        if (anchorRow && clickedRow) {
            const QList<DisplayItem> &items = m_state.displayItems();
            for (int row = std::min(*anchorRow, *clickedRow); row <= std::max(*anchorRow, *clickedRow); ++row)
                for (const FileItem &file : items[row].files())
                    selection.insert(file);
            m_state.setSelection(selection);
            return;
        }
        // Without an anchor, or when the anchor or the clicked item has no row, only the clicked
        // item's files are added and it becomes the anchor.
        for (const FileItem &file : files)
            selection.insert(file);
        m_state.setLastClickedItem(item);
        m_state.setSelection(selection);
        return;
    }
    // A plain click replaces the selection with the clicked item's files.
    m_state.setLastClickedItem(item);
    m_state.setSelection(QSet<FileItem>(files.begin(), files.end()));
}

void PaneSelectionController::handleBackgroundTap()
{
    m_state.setSelection({});
    m_state.activatePane();
}

void PaneSelectionController::handleDoubleTap(const DisplayItem &item)
{
    // Only an item made of a single directory opens in the pane; every other item opens its
    // primary file.
    if (const FileItem *single = item.singleItem(); single && single->isDirectory) {
        m_state.setPath(single->path);
        m_state.setSelection({});
        return;
    }
    const FileItem &file = item.primaryFile();
    // Encoded, such a path names another file; opening it would show that one.
    if (!FileNames::isRepresentable(file.path)) {
        QV_LOG_ERROR(fileOperationErrorText(FileOperationError::unrepresentableName, {file.path}),
                     LogCategory::FileManager);
        return;
    }
    // The constructor installs QDesktopServices as the opener; an empty replacement opens nothing.
    if (m_fileOpener)
        m_fileOpener(file.url());
}

void PaneSelectionController::goBack()
{
    const QString folder = m_state.path();
    if (folder.isEmpty())
        return;
    // The root has no parent: going up from it stays there rather than making
    // up "/.." paths.
    if (QDir::cleanPath(folder) == QDir::rootPath())
        return;
    // For example "/a/b" becomes "/a/b/..", which cleanPath turns into "/a".
    m_state.setPath(QDir::cleanPath(folder + QStringLiteral("/..")));
    m_state.setSelection({});
}

void PaneSelectionController::navigateSelection(NavigationDirection direction, Qt::KeyboardModifiers modifiers)
{
    const QList<DisplayItem> &items = m_state.displayItems();
    if (items.isEmpty())
        return;
    const bool forward = direction == NavigationDirection::down || direction == NavigationDirection::right;
    // With no selected row, a backward step starts from row 0, so Up or Left lands on row 0; Right
    // starts from -1 and lands on row 0.
    int current = forward ? -1 : 0;
    // A selected item without a row keeps the default start.
    if (const std::optional<DisplayItem> first = firstSelectedItem())
        current = m_state.index().rowOf(first->id()).value_or(current);
    // In a grid, Up and Down move by a whole row of cells; in a list every step is one row.
    const int rowStep = m_state.viewMode() == ViewMode::grid ? m_state.gridItemsPerRow() : 1;
    int target = current;
    switch (direction) {
    case NavigationDirection::right:
        target = current + 1;
        break;
    case NavigationDirection::left:
        target = current - 1;
        break;
    case NavigationDirection::down:
        target = current + rowStep;
        break;
    case NavigationDirection::up:
        target = current - rowStep;
        break;
    }
    // Clamping: with 10 items and 4 per row, Down from row 8 gives 12, cut to 9; Up from row 1
    // gives -3, raised to 0.
    const int last = int(items.size()) - 1;
    target = std::max(target, 0);
    if (forward)
        target = std::min(target, last);
    if (target > last)
        return;
    // Shift keeps the current selection and adds the target; the target also becomes the
    // Shift-click anchor.
    selectDisplayItems(items[target], modifiers & Qt::ShiftModifier);
    Q_EMIT keyboardTargetChanged(target);
}

void PaneSelectionController::selectDisplayItems(const DisplayItem &target, bool extend)
{
    const QList<FileItem> files = target.files();
    QSet<FileItem> selection = extend ? m_state.selection() : QSet<FileItem>();
    for (const FileItem &file : files)
        selection.insert(file);
    m_state.setLastClickedItem(target);
    m_state.setSelection(selection);
}

void PaneSelectionController::selectAllFiles()
{
    QSet<FileItem> selection;
    // Directories are skipped.
    for (const FileItem &file : m_state.files())
        if (!file.isDirectory)
            selection.insert(file);
    m_state.setSelection(selection);
}

bool PaneSelectionController::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // An inactive pane returns false, so the key goes to the rest of the window.
    if (!m_state.isActivePane())
        return false;
    const bool grid = m_state.viewMode() == ViewMode::grid;
    switch (key) {
    case Qt::Key_Up:
        navigateSelection(NavigationDirection::up, modifiers);
        return true;
    case Qt::Key_Down:
        navigateSelection(NavigationDirection::down, modifiers);
        return true;
    case Qt::Key_Left:
        // In a list, Left goes to the parent folder and Right opens only a single selected folder;
        // the key is taken even when Right does nothing.
        if (grid)
            navigateSelection(NavigationDirection::left, modifiers);
        else
            goBack();
        return true;
    case Qt::Key_Right:
        if (grid) {
            navigateSelection(NavigationDirection::right, modifiers);
        } else if (const std::optional<DisplayItem> first = firstSelectedItem()) {
            if (const FileItem *single = first->singleItem(); single && single->isDirectory)
                handleDoubleTap(*first);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const std::optional<DisplayItem> first = firstSelectedItem())
            handleDoubleTap(*first);
        return true;
    case Qt::Key_Space:
        // Space only posts a notification; whoever listens toggles the preview.
        NotificationHub::instance().post(NotificationNames::toggleQuickLookPreview);
        return true;
    default:
        return false;
    }
}

void PaneSelectionController::handleSelectionChange()
{
    // The ids are synced before the drag check, so they follow a drag while the metadata read and
    // preview update are skipped.
    m_state.syncSelectedDisplayItemIDs();
    if (m_state.isDragSelecting())
        return;
    loadSelectedFileMetadata();
    updatePreviewImage();
}

void PaneSelectionController::loadSelectedFileMetadata()
{
    // The one selected image, if exactly one is selected; the search stops
    // at the second, so a large selection costs no more than a small one.
    std::optional<QString> single;
    int images = 0;
    for (const FileItem &file : m_state.selection()) {
        if (file.isDirectory || !isImage(file.fileType))
            continue;
        if (++images > 1)
            break;
        single = file.path;
    }
    // The generation is bumped even when no read starts, so a read still in flight is dropped once
    // the selection no longer holds exactly one image.
    const quint64 generation = ++m_metadataGeneration;
    if (images != 1 || !m_metadataReader) {
        m_state.setSelectedFileMetadata(std::nullopt, false);
        return;
    }
    const QString path = *single;
    // The current metadata stays shown while the flag is set to true; the answer sets it back to
    // false.
    m_state.setSelectedFileMetadata(m_state.selectedFileMetadata(), true);
    // The QPointer drops the answer when the controller is destroyed before the read finishes.
    QPointer<PaneSelectionController> self(this);
    continueOn(m_metadataReader(path), this, [self, generation](const std::optional<FileMetadata> &metadata) {
        if (!self || generation != self->m_metadataGeneration)
            return;
        self->m_state.setSelectedFileMetadata(metadata, false);
    });
}

void PaneSelectionController::updatePreviewImage()
{
    // The first selected image in display order; selected files the filter
    // hides come after, in the set's order.
    std::optional<FileItem> chosen;
    const QSet<FileItem> &selection = m_state.selection();
    const QSet<QUuid> &selectedIds = m_state.selectedDisplayItemIDs();
    // Walked in display order and left at the first selected image, so a
    // large selection is not sorted for it.
    for (const DisplayItem &item : m_state.displayItems()) {
        if (selectedIds.isEmpty())
            break;
        if (!selectedIds.contains(item.id()))
            continue;
        for (const FileItem &file : item.files()) {
            if (isImage(file.fileType) && selection.contains(file)) {
                chosen = file;
                break;
            }
        }
        if (chosen)
            break;
    }
    // Selected images that no display item shows are found here, in the set's order.
    if (!chosen) {
        for (const FileItem &file : selection)
            if (isImage(file.fileType)) {
                chosen = file;
                break;
            }
    }
    const QString url = chosen ? chosen->path : QString();
    const QString name = chosen ? chosen->name : QString();
    AppState *appState = &m_state.appState();
    // Deferred to the event loop with the application state as context; the preview is written
    // only when its URL changes, and an empty URL clears it when nothing is chosen.
    QTimer::singleShot(0, appState, [appState, url, name] {
        SelectionState &selectionState = appState->selectionState();
        if (selectionState.previewImageURL() == url)
            return;
        selectionState.setPreviewImageURL(url);
        selectionState.setPreviewImageName(name);
    });
}

std::optional<DisplayItem> PaneSelectionController::firstSelectedItem() const
{
    std::optional<int> first;
    // Takes the smallest row of the selected ids and skips ids without a row: ids at rows 7, 3 and
    // 5 give row 3.
    for (const QUuid &id : m_state.selectedDisplayItemIDs())
        if (const std::optional<int> row = m_state.index().rowOf(id))
            first = first ? std::min(*first, *row) : *row;
    if (!first)
        return std::nullopt;
    return m_state.displayItems()[*first];
}
