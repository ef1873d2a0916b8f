/*
 * Builds the sidebar as a scroll area whose content widget is thrown away and built again from
 * NavigationState's favourites and recent folders whenever favoritesChanged or
 * recentFoldersChanged fires. Each row's signals go to lambdas that capture the row's path (or,
 * for favourites, its position), so a click, a context menu or the Delete key acts on
 * NavigationState without looking the row up again. A rebuild keeps the scroll position and moves
 * the keyboard focus to the new row of the folder that had it. Any AppState::changed only looks
 * the quick-access folders up again, and a burst of such signals is merged into one queued
 * refresh.
 */
#include "views/sidebar/SidebarView.h"

#include "platform/ShowInFileManager.h"
#include "state/AppState.h"
#include "views/sidebar/FolderRow.h"
#include "views/sidebar/QuickAccessRow.h"
#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Room around the list and between its sections.
constexpr int listMargin = 8;
constexpr int sectionSpacing = 14;
// A sidebar opens a little wider than its minimum, so usual folder names fit.
constexpr int preferredWidth = 220;

// The default FolderChooser: a modal dialog that offers folders only, returning an empty text on
// cancel, which addFavoriteWithPanel reads as nothing chosen.
QString chooseFolderWithDialog(QWidget *parent)
{
    QFileDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Select a folder to add to favorites"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // The process's working folder means nothing to the user; home does.
    dialog.setDirectory(QDir::homePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Sets ButtonText as well as WindowText, so the same helper colours both the section labels and
// the tool buttons.
void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

// Left inset of the plain buttons, so their content lines up with the rows'
// icons (the row padding less the button's own frame).
constexpr int buttonInset = 5;

// The trailing stretch keeps the button at its natural width at the left, instead of letting the
// layout widen it across the column.
void addButton(QVBoxLayout *layout, QToolButton *button)
{
    auto *line = new QHBoxLayout;
    line->setContentsMargins(buttonInset, 0, 0, 0);
    line->addWidget(button);
    line->addStretch(1);
    layout->addLayout(line);
}

// Callers pass no parent: the button is reparented to the content widget once its line layout
// joins the section's layout.
QToolButton *plainButton(const QString &text, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

// The horizontal scroll bar is off and the content is resizable, so the content always takes the
// viewport's width and long rows shorten their text instead of scrolling sideways.
SidebarView::SidebarView(AppState &appState, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_folderChooser(chooseFolderWithDialog)
{
    setObjectName(QStringLiteral("sidebar"));
    setMinimumWidth(minimumColumnWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport below a short list takes the window colour, matching the content above it.
    m_scrollArea->viewport()->setBackgroundRole(QPalette::Window);
    layout->addWidget(m_scrollArea);

    NavigationState &navigation = appState.navigationState();
    connect(&navigation, &NavigationState::favoritesChanged, this, &SidebarView::rebuild);
    connect(&navigation, &NavigationState::recentFoldersChanged, this, &SidebarView::rebuild);
    // Every change of the application's state redraws what the sidebar
    // derives from the disk: a quick-access folder created since launch
    // stops being dimmed. Gathered into one pass per event-loop turn.
    connect(&appState, &AppState::changed, this, [this] {
        // The flag stays set until refreshQuickAccess runs, so ten changes in one event-loop turn
        // queue a single refresh instead of ten.
        if (!m_quickAccessRefreshQueued) {
            m_quickAccessRefreshQueued = true;
            QMetaObject::invokeMethod(this, &SidebarView::refreshQuickAccess, Qt::QueuedConnection);
        }
    });
    // Runs last because rebuild reads m_scrollArea's scroll bar, which must exist by then.
    rebuild();
}

void SidebarView::refreshQuickAccess()
{
    // Cleared first, so a change raised while this refresh runs queues another one.
    m_quickAccessRefreshQueued = false;
    const QList<QuickAccessLocation> &locations = quickAccessLocations();
    // Old content is detached from the view in rebuild before it is deleted, so only rows of the
    // current content are found here; each is matched to its location by name.
    for (QuickAccessRow *row : findChildren<QuickAccessRow *>()) {
        for (const QuickAccessLocation &location : locations)
            if (location.name == row->name())
                row->setUrl(location.locate());
    }
}

QSize SidebarView::sizeHint() const
{
    // Only the width is preferred; the height still follows the layout.
    return {preferredWidth, QWidget::sizeHint().height()};
}

void SidebarView::setFolderChooser(FolderChooser chooser)
{
    // An empty chooser turns addFavoriteWithPanel into a no-op, since it checks the function
    // before calling it.
    m_folderChooser = std::move(chooser);
}

const QList<SidebarView::QuickAccessLocation> &SidebarView::quickAccessLocations()
{
    // Built once on first use, but each locate runs on every call, so the paths follow the disk.
    // Home bypasses userDirectoryURL, which would reject the home folder.
    static const QList<QuickAccessLocation> locations{
        {QStringLiteral("Home"), QStringLiteral("house"),
         [] { return std::optional<QString>(QDir::cleanPath(QDir::homePath())); }},
        {QStringLiteral("Desktop"), QStringLiteral("menubar.dock.rectangle"),
         [] { return userDirectoryURL(QStandardPaths::DesktopLocation); }},
        {QStringLiteral("Pictures"), QStringLiteral("photo.on.rectangle"),
         [] { return userDirectoryURL(QStandardPaths::PicturesLocation); }},
        {QStringLiteral("Downloads"), QStringLiteral("arrow.down.circle"),
         [] { return userDirectoryURL(QStandardPaths::DownloadLocation); }},
    };
    return locations;
}

std::optional<QString> SidebarView::userDirectoryURL(QStandardPaths::StandardLocation directory)
{
    // Example: a Desktop location of "/home/u/Desktop/" is cleaned to "/home/u/Desktop" and
    // returned if it is a folder; one that cleans to the home path itself gives none.
    const QString location = QStandardPaths::writableLocation(directory);
    if (location.isEmpty())
        return std::nullopt;
    const QString path = QDir::cleanPath(location);
    if (path == QDir::cleanPath(QDir::homePath()) || !QFileInfo(path).isDir())
        return std::nullopt;
    return path;
}

void SidebarView::navigateTo(const QString &path)
{
    NavigationState &navigation = m_appState.navigationState();
    // Any pane other than the right one, including none, gets the folder in the left pane.
    if (m_appState.selectionState().activePane() == PaneIdentifier::right)
        navigation.setRightPanePath(path);
    else
        navigation.setLeftPanePath(path);
    // The pane change is announced before the folder is recorded as recent; the constructor's
    // connection also queues a quick-access refresh from this signal.
    Q_EMIT m_appState.changed();
    navigation.addToRecentFolders(path);
}

void SidebarView::showInFileManager(const QString &path)
{
    showFolderInFileManager(path);
}

void SidebarView::removeFavorite(const QString &path)
{
    NavigationState &navigation = m_appState.navigationState();
    QStringList favorites = navigation.favorites();
    // Every copy of the path goes, not just the first.
    favorites.removeAll(path);
    navigation.setFavorites(favorites);
    navigation.saveFavorites();
}

void SidebarView::deleteFavorites(const QList<int> &positions)
{
    NavigationState &navigation = m_appState.navigationState();
    const QStringList shown = navigation.favorites();
    // Look every doomed folder up before removing any, so the positions keep
    // pointing at the rows the user meant.
    QStringList doomed;
    // Example: favourites [A, B, C] and positions {0, 2} give doomed [A, C] and leave [B];
    // positions out of range are skipped, and a repeated position just adds its path twice, which
    // removeAll handles.
    for (int position : positions)
        if (position >= 0 && position < shown.size())
            doomed.append(shown.at(position));
    QStringList favorites = shown;
    for (const QString &path : std::as_const(doomed))
        favorites.removeAll(path);
    navigation.setFavorites(favorites);
    navigation.saveFavorites();
}

void SidebarView::removeRecentFolder(const QString &path)
{
    NavigationState &navigation = m_appState.navigationState();
    QStringList folders = navigation.recentFolders();
    // Removes every copy of the path; the list is announced through AppState before it is saved.
    folders.removeAll(path);
    navigation.setRecentFolders(folders);
    Q_EMIT m_appState.changed();
    navigation.saveRecentFolders();
}

void SidebarView::clearRecentFolders()
{
    m_appState.navigationState().clearRecentFolders();
    Q_EMIT m_appState.changed();
}

void SidebarView::addFavoriteWithPanel()
{
    // The dialog is parented to the top-level window rather than to the sidebar.
    const QString chosen = m_folderChooser ? m_folderChooser(window()) : QString();
    if (chosen.isEmpty())
        return;
    m_appState.navigationState().addFavorite(chosen);
}

QMenu *SidebarView::createFavoriteMenu(const QString &path, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Each action's context object is the sidebar, so the connection ends if the sidebar is
    // destroyed; the path is captured by value, so the menu keeps working after a rebuild replaces
    // its row.
    menu->addAction(QStringLiteral("Remove from Favorites"), this, [this, path] { removeFavorite(path); });
    menu->addSeparator();
    // showInFileManager is static, so this lambda needs only the path.
    menu->addAction(QStringLiteral("Show in File Manager"), this, [path] { showInFileManager(path); });
    return menu;
}

QMenu *SidebarView::createRecentMenu(const QString &path, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->addAction(QStringLiteral("Add to Favorites"), this,
                    [this, path] { m_appState.navigationState().addFavorite(path); });
    menu->addAction(QStringLiteral("Remove from Recent"), this, [this, path] { removeRecentFolder(path); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Show in File Manager"), this, [path] { showInFileManager(path); });
    return menu;
}

void SidebarView::rebuild()
{
    // Read before the old content goes, since a new content widget starts scrolled to the top.
    const int scrollPosition = m_scrollArea->verticalScrollBar()->value();
    // A click on a favourite focuses it and then rebuilds the list (the recent
    // folders change); the focus moves on to the new row of the same folder,
    // so the Delete key still acts on it.
    QString focusedSection;
    QString focusedPath;
    // Only a FolderRow inside this view counts; a focused widget elsewhere leaves the focus alone.
    if (auto *focused = qobject_cast<FolderRow *>(QApplication::focusWidget()); focused && isAncestorOf(focused)) {
        focusedSection = focused->objectName();
        focusedPath = focused->path();
    }
    // The old rows may be in the middle of handling the click that caused this
    // rebuild: detach them now and delete them once the event has returned.
    if (QWidget *old = m_scrollArea->takeWidget()) {
        old->hide();
        // Unparenting also keeps the old rows out of findChildren lookups until they are deleted.
        old->setParent(nullptr);
        old->deleteLater();
    }

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("sidebarContent"));
    content->setBackgroundRole(QPalette::Window);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(listMargin, listMargin, listMargin, listMargin);
    layout->setSpacing(0);
    addFavoritesSection(layout);
    layout->addSpacing(sectionSpacing);
    addRecentSection(layout);
    layout->addSpacing(sectionSpacing);
    addQuickAccessSection(layout);
    layout->addStretch(1);

    m_scrollArea->setWidget(content);
    // Set after the new content is in place; the scroll bar clamps the value if the list became
    // shorter.
    m_scrollArea->verticalScrollBar()->setValue(scrollPosition);
    // The match is by section name and path, so a folder shown both as a favourite and as recent
    // gets the focus back in the section it had it in.
    if (!focusedSection.isEmpty())
        for (FolderRow *row : content->findChildren<FolderRow *>(focusedSection))
            if (row->path() == focusedPath) {
                row->setFocus(Qt::OtherFocusReason);
                break;
            }
}

void SidebarView::addSectionHeader(QVBoxLayout *layout, const QString &text, const QString &symbol)
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("sectionHeader"));
    header->setProperty("title", text);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(6);
    const QColor color = Style::color(Style::ColorRole::secondary);
    auto *icon = new QLabel(header);
    // The header icon is drawn 2 pixels smaller than the rows' 16-pixel icons.
    icon->setPixmap(Style::symbolIcon(symbol, color).pixmap(SidebarRow::iconSize - 2, SidebarRow::iconSize - 2));
    row->addWidget(icon);
    auto *label = new QLabel(text, header);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Style::font(Style::TextRole::subheadline, QFont::DemiBold));
    setTextColor(label, color);
    // The stretch gives the label all the width left after the icon.
    row->addWidget(label, 1);
    layout->addWidget(header);
}

void SidebarView::addFavoritesSection(QVBoxLayout *layout)
{
    addSectionHeader(layout, QStringLiteral("Favorites"), QStringLiteral("star"));
    const QStringList favorites = m_appState.navigationState().favorites();
    for (int position = 0; position < favorites.size(); ++position) {
        // Captured below by value, so each row's handlers keep their own path and position after
        // the list changes.
        const QString path = favorites.at(position);
        auto *row = new FolderRow(path, true);
        row->setObjectName(QStringLiteral("favoriteRow"));
        connect(row, &SidebarRow::clicked, this, [this, path] { navigateTo(path); });
        connect(row, &SidebarRow::contextMenuRequested, this, [this, path, row](const QPoint &where) {
            QMenu *menu = createFavoriteMenu(path, row);
            // The menu deletes itself once closed; popup returns at once, so nothing else owns it.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(where);
        });
        connect(row, &FolderRow::deleteRequested, this, [this, position] {
            // focusFavoriteRow looks the rows up in whatever content the scroll area holds when it
            // runs.
            deleteFavorites({position});
            focusFavoriteRow(position);
        });
        layout->addWidget(row);
    }

    QToolButton *add =
        plainButton(QStringLiteral("Add Folder..."), QStringLiteral("Add a folder to favorites"), nullptr);
    add->setObjectName(QStringLiteral("addFolderButton"));
    const QColor secondary = Style::color(Style::ColorRole::secondary);
    add->setIcon(Style::symbolIcon(QStringLiteral("plus"), secondary));
    // The plus icon is drawn at 12 pixels, smaller than the rows' icons.
    add->setIconSize(QSize(SidebarRow::iconSize - 4, SidebarRow::iconSize - 4));
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setTextColor(add, secondary);
    connect(add, &QToolButton::clicked, this, &SidebarView::addFavoriteWithPanel);
    addButton(layout, add);
}

void SidebarView::addRecentSection(QVBoxLayout *layout)
{
    addSectionHeader(layout, QStringLiteral("Recent"), QStringLiteral("clock"));
    // Only the first shownRecentFolders (10) are shown; mid on a shorter list returns the whole
    // list.
    const QStringList recent = m_appState.navigationState().recentFolders().mid(0, shownRecentFolders);
    for (const QString &path : recent) {
        auto *row = new FolderRow(path, false);
        row->setObjectName(QStringLiteral("recentRow"));
        connect(row, &SidebarRow::clicked, this, [this, path] { navigateTo(path); });
        connect(row, &SidebarRow::contextMenuRequested, this, [this, path, row](const QPoint &where) {
            QMenu *menu = createRecentMenu(path, row);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(where);
        });
        layout->addWidget(row);
    }
    // With no recent folders the Clear button is left out, and the section shows only its header.
    if (recent.isEmpty())
        return;
    QToolButton *clear =
        plainButton(QStringLiteral("Clear Recent"), QStringLiteral("Clear all recent folders"), nullptr);
    clear->setObjectName(QStringLiteral("clearRecentButton"));
    clear->setFont(Style::font(Style::TextRole::caption));
    setTextColor(clear, Style::color(Style::ColorRole::tertiary));
    connect(clear, &QToolButton::clicked, this, &SidebarView::clearRecentFolders);
    addButton(layout, clear);
}

void SidebarView::addQuickAccessSection(QVBoxLayout *layout)
{
    addSectionHeader(layout, QStringLiteral("Quick Access"), QStringLiteral("bolt"));
    for (const QuickAccessLocation &location : quickAccessLocations()) {
        // The row starts with the path found now; an empty result is how it is drawn when the
        // folder is missing.
        auto *row = new QuickAccessRow(location.name, location.symbol, location.locate());
        row->setObjectName(QStringLiteral("quickAccessRow"));
        // The location is looked up again at the click: it may have appeared
        // or gone away since the row was drawn.
        const auto locate = location.locate;
        // A location that resolves to nothing at the click does nothing.
        connect(row, &SidebarRow::clicked, this, [this, locate] {
            if (const std::optional<QString> path = locate())
                navigateTo(*path);
        });
        layout->addWidget(row);
    }
}

void SidebarView::focusFavoriteRow(int position)
{
    // After a removal by keyboard the focus moves to the row that took the
    // removed one's place, so several favourites can be removed in a row.
    const QList<FolderRow *> rows = m_scrollArea->widget()->findChildren<FolderRow *>(QStringLiteral("favoriteRow"));
    if (rows.isEmpty())
        return;
    // Example: with five favourites, deleting position 4 leaves four rows, and qMin(4, 3) focuses
    // the new last one; deleting position 1 focuses the row that moved up into position 1.
    rows.at(qMin(position, int(rows.size()) - 1))->setFocus(Qt::OtherFocusReason);
}
