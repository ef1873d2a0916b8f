/*
 * Implements the palette's query, highlight and row execution against the shared AppState. Rows
 * are rebuilt when the query changes or when the search or command service announces a change;
 * moving and clicking only shift or use the highlight. Running a row first copies the row and the
 * AppState reference into locals, then marks the palette closed and closes it, because closing
 * lets the host remove this object. Only then does it act. A file row points the active pane at
 * the file's folder and selects the file. A command row posts a notification, opens a modal or
 * sets the file filter.
 */
#include "state/SearchPaletteState.h"

#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "state/AppState.h"

namespace {
// A file row without a fileItem does nothing, and so does a command row without a command.
void runResult(AppState &appState, const SearchResult &result)
{
    if (result.type == SearchResultType::file) {
        if (result.fileItem)
            SearchPaletteState::openFileResult(appState, *result.fileItem);
    } else if (result.command) {
        SearchPaletteState::executeCommand(appState, *result.command);
    }
}

void showModal(AppState &appState, UIModalState::ActiveModal modal)
{
    appState.modalState().setActiveModal(modal);
    Q_EMIT appState.changed();
}

void setFilter(AppState &appState, FileTypeFilter filter)
{
    PreferencesState &preferences = appState.preferencesState();
    preferences.setFileTypeFilter(filter);
    preferences.saveSessionState();
    Q_EMIT appState.changed();
}
} // namespace

SearchPaletteState::SearchPaletteState(AppState &appState, QObject *parent) : QObject(parent), m_appState(appState)
{
    connect(&appState.searchService(), &SearchService::indexedFilesChanged, this, &SearchPaletteState::updateResults);
    connect(&appState.searchService(), &SearchService::metadataCacheChanged, this, &SearchPaletteState::updateResults);
    connect(&appState.commandService(), &CommandService::commandsChanged, this, &SearchPaletteState::updateResults);
}

void SearchPaletteState::setQuery(const QString &query)
{
    // A closed palette ignores typing. An unchanged query keeps both the rows and the highlight.
    if (m_isClosed || query == m_query)
        return;
    m_query = query;
    updateResults();
    // The rows are rebuilt before the highlight moves, so a slot on selectedIndexChanged already
    // sees the new rows. If the index was already 0, no signal is sent.
    setSelectedIndex(0);
}

void SearchPaletteState::setSelectedIndex(int index)
{
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged(index);
}

void SearchPaletteState::updateResults()
{
    m_results.clear();
    m_commandCount = 0;
    if (!m_query.isEmpty()) {
        m_results = m_appState.commandService().searchResults(m_query);
        // commandCount marks where the file rows begin. With 3 matching commands, rows 0 to 2 are
        // commands and row 3 is the first file.
        m_commandCount = m_results.size();
        m_results += m_appState.searchService().searchResults(m_query, maxFileResults);
    }
    Q_EMIT resultsChanged();
}

void SearchPaletteState::moveUp()
{
    // Up works from any index of 1 or more, even one past the last row, and steps back one row at
    // a time.
    if (!m_isClosed && m_selectedIndex >= 1)
        setSelectedIndex(m_selectedIndex - 1);
}

void SearchPaletteState::moveDown()
{
    // With no rows, size() - 1 is -1, so Down does nothing. A highlight left past the end after
    // the list shrank also stays where it is.
    if (!m_isClosed && m_selectedIndex < m_results.size() - 1)
        setSelectedIndex(m_selectedIndex + 1);
}

void SearchPaletteState::executeSelectedResult()
{
    if (m_isClosed || m_selectedIndex < 0 || m_selectedIndex >= m_results.size())
        return;
    // The row is copied rather than referenced, because the list goes away with this object once
    // the palette is closed.
    const SearchResult result = m_results.at(m_selectedIndex);
    AppState &appState = m_appState;
    // The flag is set before closing, so input that arrives during the close is already ignored.
    m_isClosed = true;
    // Closing removes the palette; only locals are used from here on.
    closePalette(appState);
    runResult(appState, result);
}

void SearchPaletteState::executeResultAt(int index)
{
    if (m_isClosed)
        return;
    // An out-of-range index still becomes the highlight. executeSelectedResult then finds no row
    // and leaves the palette open.
    setSelectedIndex(index);
    executeSelectedResult();
}

void SearchPaletteState::close()
{
    if (m_isClosed)
        return;
    m_isClosed = true;
    closePalette(m_appState);
}

void SearchPaletteState::closePalette(AppState &appState)
{
    appState.modalState().setActiveModal(std::nullopt);
    Q_EMIT appState.changed();
}

void SearchPaletteState::openFileResult(AppState &appState, const FileItem &file)
{
    const qsizetype slash = file.path.lastIndexOf(u'/');
    // For /a/b.jpg, slash is 2 and the folder is /a. For /b.jpg, slash is 0 and the folder is /. A
    // path with no slash gives -1 and also yields /.
    const QString folder = slash <= 0 ? QStringLiteral("/") : file.path.left(slash);
    const PaneIdentifier pane = appState.selectionState().activePane();
    NavigationState &navigation = appState.navigationState();
    if (pane == PaneIdentifier::right)
        navigation.setRightPanePath(folder);
    else
        navigation.setLeftPanePath(folder);
    // The new pane folder is announced before the selection is set, and the reveal request is sent
    // last.
    Q_EMIT appState.changed();
    // Replaces the pane's whole selection with this one file, so listeners get no currentChange.
    appState.selectionState().setPaneSelection(pane, QSet<FileItem>{file});
    Q_EMIT appState.changed();
    // The pane follows its new selection, scrolled to it as a keyboard step is.
    appState.selectionState().revealInPane(pane, file.path);
}

void SearchPaletteState::executeCommand(AppState &appState, const Command &command)
{
    NotificationHub &hub = NotificationHub::instance();
    using A = CommandAction;
    using Modal = UIModalState::ActiveModal;
    // Each action ends in one of three ways: a notification that the panes act on, a modal shown
    // through UIModalState, or a file type filter set in the preferences.
    switch (command.action) {
    case A::rename:
        hub.post(NotificationNames::renameSelectedFile);
        break;
    case A::massRename:
        showModal(appState, Modal::rename);
        break;
    case A::copy:
        hub.post(NotificationNames::copySelectedFiles);
        break;
    case A::move:
        // Panes move files by cut and paste: the selection goes to the
        // clipboard as a move, to be pasted where the user wants it.
        hub.post(NotificationNames::cutSelectedFiles);
        break;
    case A::deleteFiles:
        hub.post(NotificationNames::deleteSelectedFiles);
        break;
    // All three template actions open the same template manager modal.
    case A::createTemplate:
    case A::manageTemplates:
    case A::organizeByTemplate:
        showModal(appState, Modal::templateManager);
        break;
    case A::newFolder:
        hub.post(NotificationNames::createNewFolder);
        break;
    case A::selectAll:
        hub.post(NotificationNames::selectAllFiles);
        break;
    case A::toggleViewMode:
        hub.post(NotificationNames::toggleViewMode);
        break;
    case A::showPhotosOnly:
        setFilter(appState, FileTypeFilter::photosOnly);
        break;
    case A::showAllFiles:
        setFilter(appState, FileTypeFilter::all);
        break;
    case A::showCombined:
        setFilter(appState, FileTypeFilter::combined);
        break;
    }
}
