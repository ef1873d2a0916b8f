/*
 * Builds a pane's right-click menus on demand and ties each entry to the pane's state, selection
 * controller and file commands. The attach methods install custom context-menu handlers that pick
 * the item menu over a row and the background menu elsewhere. Each menu deletes itself when
 * closed. Entries read the pane's state when the menu is built, to decide what shows and what is
 * enabled, and act on it again when triggered. Open With goes through three replaceable functions
 * for listing, launching and choosing an application.
 */
#include "views/explorer/PaneContextMenus.h"

#include "views/explorer/ItemText.h"
#include "views/style/LiteralText.h"
#include "views/style/Symbols.h"

#include "explorer/DisplayItemModel.h"
#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneFileCommands.h"
#include "explorer/PaneSelectionController.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "platform/ShowInFileManager.h"
#include "platform/WorkspaceActions.h"
#include "state/AppState.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

namespace {
// Every entry gets a symbol icon, and the action is owned by the menu it is added to.
QAction *addEntry(QMenu *menu, const QString &text, const QString &symbol)
{
    return menu->addAction(Style::symbolIcon(symbol), text);
}

// The folder selected in its parent's window: the file manager's reveal.
void revealFolder(const QString &folder)
{
    // Wraps the folder's bare path in a single display item so that the item-based reveal can take
    // it.
    FileItem item(folder);
    revealInFileManager(DisplayItem::single(item));
}
} // namespace

// By default the lister and launcher go to OpenWith, and the chooser opens a file dialog in
// /usr/share/applications. The setters replace any of them, and an empty function turns that step
// off.
PaneContextMenus::PaneContextMenus(ExplorerPaneState &state, PaneSelectionController &selection,
                                   PaneFileCommands &commands, std::function<void(const DisplayItem &)> showInfo,
                                   QObject *parent)
    : QObject(parent), m_state(state), m_selection(selection), m_commands(commands), m_showInfo(std::move(showInfo)),
      m_lister(&OpenWith::applicationsFor),
      m_launcher([](const QString &id, const QString &path) { OpenWith::launch(id, path); }),
      m_chooser([](QWidget *parent) {
          return QFileDialog::getOpenFileName(parent, QStringLiteral("Select an application to open this file"),
                                              QStringLiteral("/usr/share/applications"));
      })
{
}

void PaneContextMenus::attachItemView(QAbstractItemView *view)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // For an item view the request position is in viewport coordinates, which is what indexAt
    // expects and what is mapped to global below.
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &at) {
        const QModelIndex index = view->indexAt(at);
        auto *model = qobject_cast<DisplayItemModel *>(view->model());
        // A click off any row, or a view whose model is not a DisplayItemModel, gets the
        // background menu.
        QMenu *menu = index.isValid() && model ? itemMenu(model->itemAt(index.row()), view) : backgroundMenu(view);
        // A menu is built afresh for each click; deleting it on close frees it together with its
        // actions and their connections.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(view->viewport()->mapToGlobal(at));
    });
}

void PaneContextMenus::attachBackground(QWidget *widget)
{
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // A plain widget reports the position in its own coordinates, so it is mapped from the widget
    // itself.
    connect(widget, &QWidget::customContextMenuRequested, this, [this, widget](const QPoint &at) {
        QMenu *menu = backgroundMenu(widget);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(widget->mapToGlobal(at));
    });
}

void PaneContextMenus::fillOpenWith(QMenu *menu, const QList<OpenWith::Application> &applications,
                                    const std::function<void(const OpenWith::Application &)> &open,
                                    const std::function<void()> &other)
{
    // For example, 13 applications give 10 entries, a separator, a disabled "3 more apps..." and
    // then "Other...", while 4 give four entries and "Other...".
    for (qsizetype i = 0; i < qMin<qsizetype>(applications.size(), shownApplications); ++i) {
        const OpenWith::Application application = applications.at(i);
        QAction *action = menu->addAction(Style::symbolIcon(QStringLiteral("app")),
                                          Style::literalText(ItemText::displayable(application.name)));
        // The application is copied into the lambda, and the menu is the context, so the
        // connection ends with the menu.
        QObject::connect(action, &QAction::triggered, menu, [open, application] { open(application); });
    }
    if (applications.size() > shownApplications) {
        menu->addSeparator();
        QAction *more = menu->addAction(QStringLiteral("%1 more apps...").arg(applications.size() - shownApplications));
        // Only a count: the extra applications cannot be picked from this menu.
        more->setEnabled(false);
    }
    menu->addSeparator();
    // "Other..." is added in every case, even for an empty list.
    QAction *chooser =
        menu->addAction(Style::symbolIcon(QStringLiteral("ellipsis.circle")), QStringLiteral("Other..."));
    QObject::connect(chooser, &QAction::triggered, menu, [other] { other(); });
}

void PaneContextMenus::addOpenWith(QMenu *menu, const QString &path)
{
    // An unset lister counts as no applications.
    const QList<OpenWith::Application> applications = m_lister ? m_lister(path) : QList<OpenWith::Application>();
    // With nothing listed, a single entry opens the file with the desktop default instead of a
    // submenu.
    if (applications.isEmpty()) {
        connect(addEntry(menu, QStringLiteral("Open With Default App"), QStringLiteral("arrow.up.forward.app")),
                &QAction::triggered, this, [path] { openURL(QUrl::fromLocalFile(path)); });
        return;
    }
    QMenu *submenu =
        menu->addMenu(Style::symbolIcon(QStringLiteral("arrow.up.forward.app")), QStringLiteral("Open With"));
    // Triggers arrive after this call returns; the guarded pointer makes them do nothing once this
    // object is gone.
    QPointer<PaneContextMenus> self(this);
    // The chooser dialog is parented to the widget the menu was opened on.
    QWidget *owner = menu->parentWidget();
    fillOpenWith(
        submenu, applications,
        [self, path](const OpenWith::Application &application) {
            if (self && self->m_launcher)
                self->m_launcher(application.id, path);
        },
        [self, path, owner] {
            if (!self || !self->m_chooser)
                return;
            const QString chosen = self->m_chooser(owner);
            // A cancelled chooser returns an empty string and launches nothing.
            if (!chosen.isEmpty())
                OpenWith::launchChosen(chosen, path);
        });
}

QMenu *PaneContextMenus::viewMenu(QMenu *parent)
{
    QMenu *menu = parent->addMenu(QStringLiteral("View"));
    ExplorerPaneState &state = m_state;
    connect(addEntry(menu, QStringLiteral("as Grid"), QStringLiteral("square.grid.2x2")), &QAction::triggered, this,
            [&state] { state.setViewMode(ViewMode::grid); });
    connect(addEntry(menu, QStringLiteral("as List"), QStringLiteral("list.bullet")), &QAction::triggered, this,
            [&state] { state.setViewMode(ViewMode::list); });
    menu->addSeparator();
    QMenu *sortBy = menu->addMenu(QStringLiteral("Sort By"));
    // One entry per sort order, labelled by sortOrderText; none is marked as the current one.
    for (SortOrder order : allSortOrders())
        connect(sortBy->addAction(sortOrderText(order)), &QAction::triggered, this,
                [&state, order] { state.setSortOrder(order); });
    return menu;
}

QMenu *PaneContextMenus::filterMenu(QMenu *parent)
{
    QMenu *menu = parent->addMenu(QStringLiteral("Filter"));
    AppState &appState = m_state.appState();
    // Each row holds a label, a symbol name and a filter; the label and symbol are converted with
    // fromUtf8.
    const std::tuple<const char *, const char *, FileTypeFilter> filters[] = {
        {"All Files", "doc.on.doc", FileTypeFilter::all},
        {"Photos Only", "photo", FileTypeFilter::photosOnly},
        {"Combined (RAW+Photo)", "square.stack.3d.up", FileTypeFilter::combined}};
    for (const auto &[text, symbol, filter] : filters)
        connect(addEntry(menu, QString::fromUtf8(text), QString::fromUtf8(symbol)), &QAction::triggered, this,
                [&appState, filter = filter] {
                    appState.preferencesState().setFileTypeFilter(filter);
                    // changed() is emitted after the preference is set, so listeners of the app
                    // state see the new filter.
                    Q_EMIT appState.changed();
                });
    return menu;
}

QMenu *PaneContextMenus::backgroundMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("backgroundMenu"));
    // Without a folder the menu ends with the divider after "Refresh"; a
    // collapsing menu would drop it as a trailing one.
    menu->setSeparatorsCollapsible(false);
    PaneFileCommands &commands = m_commands;
    AppState &appState = m_state.appState();
    // While the pane's transfer runs, its commands that change files wait.
    const bool idle = !commands.isBusy();
    QAction *newFolder = addEntry(menu, QStringLiteral("New Folder"), QStringLiteral("folder.badge.plus"));
    newFolder->setEnabled(idle);
    connect(newFolder, &QAction::triggered, &commands, &PaneFileCommands::createNewFolder);
    menu->addSeparator();
    QAction *paste = addEntry(menu, QStringLiteral("Paste"), QStringLiteral("doc.on.clipboard"));
    // Paste needs both an idle pane and something on the app-wide clipboard.
    paste->setEnabled(idle && !appState.selectionState().clipboard().isEmpty());
    connect(paste, &QAction::triggered, &commands, &PaneFileCommands::pasteFiles);
    menu->addSeparator();
    QAction *selectAll = addEntry(menu, QStringLiteral("Select All"), QStringLiteral("checkmark.circle"));
    // Select All depends only on the folder having files, not on whether a transfer runs.
    selectAll->setEnabled(!m_state.files().isEmpty());
    connect(selectAll, &QAction::triggered, &m_selection, &PaneSelectionController::selectAllFiles);
    menu->addSeparator();
    // The View and Filter submenus are added in place; their return values are not needed here.
    viewMenu(menu);
    filterMenu(menu);
    menu->addSeparator();
    ExplorerPaneState &state = m_state;
    // Refresh reloads this pane's files only.
    connect(addEntry(menu, QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise")), &QAction::triggered, this,
            [&state] { state.loadFiles(); });
    menu->addSeparator();
    const QString folder = m_state.path();
    // With no folder the menu stops here, because every entry below needs the folder's path.
    if (folder.isEmpty())
        return menu;
    connect(addEntry(menu, QStringLiteral("Show in File Manager"), QStringLiteral("folder")), &QAction::triggered, this,
            [folder] { showFolderInFileManager(folder); });
    // The metadata entry shows only if index.md exists in the folder at the moment the menu is
    // built.
    const QString index = QDir(folder).filePath(QStringLiteral("index.md"));
    if (QFileInfo::exists(index))
        connect(addEntry(menu, QStringLiteral("Open Metadata File"), QStringLiteral("doc.text")), &QAction::triggered,
                this, [index] { openURL(QUrl::fromLocalFile(index)); });
    // Offered only while the folder is not yet a favourite, so this menu never adds it twice.
    if (!appState.navigationState().favorites().contains(folder))
        connect(addEntry(menu, QStringLiteral("Add to Favorites"), QStringLiteral("star")), &QAction::triggered, this,
                [&appState, folder] { appState.navigationState().addFavorite(folder); });
    // Get Info on the background reveals the folder in the file manager.
    connect(addEntry(menu, QStringLiteral("Get Info"), QStringLiteral("info.circle")), &QAction::triggered, this,
            [folder] { revealFolder(folder); });
    return menu;
}

QMenu *PaneContextMenus::itemMenu(const DisplayItem &item, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("itemMenu"));
    const FileItem *single = item.singleItem();
    // isFolder needs a single item that is a directory; any other item gets the file entries.
    const bool isFolder = single && single->isDirectory;
    PaneFileCommands &commands = m_commands;
    PaneSelectionController &selection = m_selection;
    AppState &appState = m_state.appState();
    // While the pane's transfer runs, its commands that change files wait.
    const bool idle = !commands.isBusy();
    connect(addEntry(menu, QStringLiteral("Open"), QStringLiteral("arrow.up.forward.square")), &QAction::triggered,
            this, [&selection, item] { selection.handleDoubleTap(item); });
    if (!isFolder)
        addOpenWith(menu, item.primaryFile().path);
    menu->addSeparator();
    connect(addEntry(menu, QStringLiteral("Copy"), QStringLiteral("doc.on.doc")), &QAction::triggered, this,
            [&commands, item] { commands.copyItemsToClipboard(item, ClipboardOperation::copy); });
    connect(addEntry(menu, QStringLiteral("Cut"), QStringLiteral("scissors")), &QAction::triggered, this,
            [&commands, item] { commands.copyItemsToClipboard(item, ClipboardOperation::move); });
    if (isFolder) {
        // Paste appears only on folder items, under the same conditions as in the background menu.
        QAction *paste = addEntry(menu, QStringLiteral("Paste"), QStringLiteral("doc.on.clipboard"));
        paste->setEnabled(idle && !appState.selectionState().clipboard().isEmpty());
        connect(paste, &QAction::triggered, &commands, &PaneFileCommands::pasteFiles);
    }
    menu->addSeparator();
    if (!isFolder) {
        QAction *duplicate = addEntry(menu, QStringLiteral("Duplicate"), QStringLiteral("plus.square.on.square"));
        duplicate->setEnabled(idle);
        connect(duplicate, &QAction::triggered, this, [&commands, item] { commands.duplicateItems({item}); });
    }
    // The rename sheet, as Edit > Rename opens it, for the clicked item's
    // selection: the selection when the item is part of it, else the item.
    QAction *rename = addEntry(menu, QStringLiteral("Rename"), QStringLiteral("pencil"));
    rename->setEnabled(idle);
    ExplorerPaneState &state = m_state;
    connect(rename, &QAction::triggered, this, [&state, item] {
        // True when any of the item's files is selected, so for a pair either file is enough.
        bool inSelection = false;
        for (const FileItem &file : item.files())
            inSelection = inSelection || state.selection().contains(file);
        // The pane is activated and its selection set before posting, because the notification
        // carries no pane and no files.
        state.activatePane();
        if (!inSelection) {
            const QList<FileItem> files = item.files();
            state.setSelection(QSet<FileItem>(files.cbegin(), files.cend()));
        }
        NotificationHub::instance().post(NotificationNames::renameSelectedFile);
    });
    QAction *trash = addEntry(menu, QStringLiteral("Move to Trash"), QStringLiteral("trash"));
    trash->setEnabled(idle);
    connect(trash, &QAction::triggered, this, [&commands, item] { commands.trashItems(item); });
    menu->addSeparator();
    QAction *info = addEntry(menu, QStringLiteral("Get Info"), QStringLiteral("info.circle"));
    // Disabled when no info callback was given, and the trigger checks the callback again before
    // calling it.
    info->setEnabled(bool(m_showInfo));
    connect(info, &QAction::triggered, this, [this, item] {
        if (m_showInfo)
            m_showInfo(item);
    });
    connect(addEntry(menu, QStringLiteral("Show in File Manager"), QStringLiteral("folder")), &QAction::triggered, this,
            [item] { revealInFileManager(item); });
    menu->addSeparator();
    // single is dereferenced only after isFolder has shown it to be non-null.
    if (isFolder && !appState.navigationState().favorites().contains(single->path))
        connect(addEntry(menu, QStringLiteral("Add to Favorites"), QStringLiteral("star")), &QAction::triggered, this,
                [&appState, path = single->path] { appState.navigationState().addFavorite(path); });
    connect(addEntry(menu, QStringLiteral("Copy Path"), QStringLiteral("link")), &QAction::triggered, this,
            [item] { copyPathToPasteboard(item); });
    return menu;
}
