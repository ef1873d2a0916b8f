/*
 * Builds a pane's header row and keeps it in step with an ExplorerPaneState in both directions:
 * clicks, the sort menu and the breadcrumb write to the state (the parent button calls the
 * selection controller's goBack instead), and the state's sortOrderChanged, viewModeChanged and
 * contentStateChanged signals update the widgets. The constructor creates every widget before
 * connecting any of them. It then reads the sort order, view mode and path once, because the
 * signals only report later changes. refresh re-reads the path each time, and reapplies the flag
 * kept by setIndexEditorAvailable to the index button. openFolderPanel asks a replaceable chooser
 * function, which defaults to the standard directory dialog.
 */
#include "views/explorer/PaneHeaderBar.h"

#include "views/explorer/PathBreadcrumb.h"
#include "views/style/Labels.h"
#include "views/style/Symbols.h"

#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneSelectionController.h"
#include "services/FileSystemService.h"
#include "state/AppState.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
constexpr int sortMenuWidth = 120;

// Makes a flat, icon-only tool button whose tooltip also serves as its accessible name; NoFocus
// means clicking it does not move keyboard focus.
QToolButton *plainButton(const QString &symbol, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Style::symbolIcon(symbol));
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
} // namespace

PaneHeaderBar::PaneHeaderBar(ExplorerPaneState &state, PaneSelectionController &selection, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("headerBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);

    m_parent = plainButton(QStringLiteral("chevron.left"), QStringLiteral("Go back to parent folder"), this);
    layout->addWidget(m_parent);
    m_breadcrumb = new PathBreadcrumb(this);
    // The breadcrumb and the placeholder both take stretch 1 for the spare width; refresh shows
    // only one of them at a time.
    layout->addWidget(m_breadcrumb, 1);
    m_placeholder =
        Style::label(QStringLiteral("Select a folder"), Style::TextRole::body, Style::ColorRole::secondary, this);
    layout->addWidget(m_placeholder, 1);

    m_sort = new QComboBox(this);
    m_sort->setFixedWidth(sortMenuWidth);
    m_sort->setToolTip(QStringLiteral("Sort files by name, date, or size"));
    m_sort->setAccessibleName(QStringLiteral("Sort"));
    m_sort->setFocusPolicy(Qt::NoFocus);
    for (SortOrder order : allSortOrders())
        m_sort->addItem(sortOrderText(order), int(order));
    layout->addWidget(m_sort);
    // Starts with no tooltip; updateViewToggle, called at the end of the constructor, sets the
    // icon, tooltip and name for the current mode.
    m_viewToggle = plainButton(QStringLiteral("list.bullet"), QString(), this);
    layout->addWidget(m_viewToggle);
    m_openFolder = plainButton(QStringLiteral("folder"), QStringLiteral("Open a folder"), this);
    layout->addWidget(m_openFolder);
    m_index = plainButton(QStringLiteral("doc.text"), QStringLiteral("Edit index.md"), this);
    layout->addWidget(m_index);

    // setFolderChooser can replace this default; an empty function makes openFolderPanel return at
    // once.
    m_folderChooser = [](QWidget *parent) { return QFileDialog::getExistingDirectory(parent); };

    connect(m_parent, &QToolButton::clicked, &selection, &PaneSelectionController::goBack);
    connect(m_breadcrumb, &PathBreadcrumb::navigateRequested, this,
            [this](const QString &folder) { m_state.setPath(folder); });
    // activated fires only on a user's choice, not on setCurrentIndex, so the sync from
    // sortOrderChanged below does not write the order back into the state.
    connect(m_sort, &QComboBox::activated, this,
            [this](int index) { m_state.setSortOrder(SortOrder(m_sort->itemData(index).toInt())); });
    connect(&state, &ExplorerPaneState::sortOrderChanged, this,
            [this](SortOrder order) { m_sort->setCurrentIndex(m_sort->findData(int(order))); });
    connect(m_viewToggle, &QToolButton::clicked, this,
            [this] { m_state.setViewMode(m_state.viewMode() == ViewMode::grid ? ViewMode::list : ViewMode::grid); });
    connect(&state, &ExplorerPaneState::viewModeChanged, this, &PaneHeaderBar::updateViewToggle);
    connect(m_openFolder, &QToolButton::clicked, this, &PaneHeaderBar::openFolderPanel);
    connect(m_index, &QToolButton::clicked, this, &PaneHeaderBar::indexEditorRequested);
    // Every load and refresh starts and ends here, so the "index.md" test and
    // the breadcrumb follow the folder and its contents.
    connect(&state, &ExplorerPaneState::contentStateChanged, this, &PaneHeaderBar::refresh);
    // Initial sync, since sortOrderChanged only fires on later changes.
    m_sort->setCurrentIndex(m_sort->findData(int(state.sortOrder())));
    updateViewToggle();
    refresh();
}

void PaneHeaderBar::refresh()
{
    const QString path = m_state.path();
    const bool hasFolder = !path.isEmpty();
    // The root has no parent to go to.
    m_parent->setEnabled(hasFolder && QDir::cleanPath(path) != QDir::rootPath());
    // setPath deletes and rebuilds every breadcrumb button, so it is skipped when only the
    // folder's contents changed.
    if (m_breadcrumb->path() != path)
        m_breadcrumb->setPath(path);
    m_breadcrumb->setVisible(hasFolder);
    m_placeholder->setVisible(!hasFolder);
    // Existence only: a folder named "index.md" counts too.
    m_index->setVisible(hasFolder && QFileInfo::exists(QDir(path).filePath(QStringLiteral("index.md"))));
    // Reapplies the flag on each refresh, so the index button's enabled state always follows
    // setIndexEditorAvailable.
    m_index->setEnabled(m_indexEditorAvailable);
}

void PaneHeaderBar::setIndexEditorAvailable(bool available)
{
    m_indexEditorAvailable = available;
    m_index->setEnabled(available);
}

void PaneHeaderBar::updateViewToggle()
{
    const bool grid = m_state.viewMode() == ViewMode::grid;
    m_viewToggle->setIcon(Style::symbolIcon(grid ? QStringLiteral("list.bullet") : QStringLiteral("square.grid.2x2")));
    // Stores the symbol name as a dynamic property, because a QIcon does not report which symbol
    // it was made from.
    m_viewToggle->setProperty("symbol", grid ? QStringLiteral("list.bullet") : QStringLiteral("square.grid.2x2"));
    const QString help = grid ? QStringLiteral("Switch to list view") : QStringLiteral("Switch to grid view");
    m_viewToggle->setToolTip(help);
    m_viewToggle->setAccessibleName(help);
}

void PaneHeaderBar::openFolderPanel()
{
    if (!m_folderChooser)
        return;
    // The dialog is parented to the top-level window, not to this bar.
    const QString chosen = m_folderChooser(window());
    if (chosen.isEmpty())
        return;
    // The same cleaned string goes to both the pane state and the recent-folders list.
    const QString folder = FileSystemService::cleanAbsolutePath(chosen);
    m_state.setPath(folder);
    m_state.appState().navigationState().addToRecentFolders(folder);
}
