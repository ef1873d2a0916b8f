#pragma once

#include <QStandardPaths>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class FolderRow;
class QMenu;
class QScrollArea;
class QVBoxLayout;

// The left column of the main window: folders to jump to, in three sections —
// the favourite folders, the recently opened folders (the first ten) and four
// fixed locations (Home, Desktop, Pictures, Downloads). A click on a folder
// opens it in the active pane and records it among the recent folders.
//
// The favourites and recent folders belong to NavigationState, which stores
// them; the sidebar only shows them, adds to them and removes from them, and
// redraws whenever either list changes. It keeps no selection: no row is ever
// highlighted, not even the folder the active pane shows.
class SidebarView : public QWidget
{
    Q_OBJECT
public:
    explicit SidebarView(AppState &appState, QWidget *parent = nullptr);

    // Opens a folder in the active pane and moves it to the front of the
    // recent folders.
    void navigateTo(const QString &path);
    // A file manager window rooted at the folder, nothing selected.
    static void showInFileManager(const QString &path);

    void removeFavorite(const QString &path);
    // Removes the favourites at these positions of the list as shown.
    void deleteFavorites(const QList<int> &positions);
    void removeRecentFolder(const QString &path);
    void clearRecentFolders();
    // Asks for a folder with the folder panel and adds it to the favourites.
    void addFavoriteWithPanel();

    // The user's folder of that kind (desktop, pictures, downloads...), or none
    // when the desktop gives none, gives the home folder itself (the XDG way
    // of switching one off) or gives a path that is not a folder.
    static std::optional<QString> userDirectoryURL(QStandardPaths::StandardLocation directory);

    // Shows the folder panel and returns the chosen folder, or an empty text
    // when the user cancels. Replaceable so tests need no real dialog.
    using FolderChooser = std::function<QString(QWidget *parent)>;
    void setFolderChooser(FolderChooser chooser);

    // The context menus of a favourite and of a recent folder.
    QMenu *createFavoriteMenu(const QString &path, QWidget *parent);
    QMenu *createRecentMenu(const QString &path, QWidget *parent);

    QSize sizeHint() const override;

    static constexpr int minimumColumnWidth = 200;
    static constexpr int shownRecentFolders = 10;

private:
    struct QuickAccessLocation
    {
        QString name;
        QString symbol;
        std::function<std::optional<QString>()> locate;
    };
    static const QList<QuickAccessLocation> &quickAccessLocations();

    void rebuild();
    // Looks the quick-access locations up again and redraws their rows.
    void refreshQuickAccess();
    void addSectionHeader(QVBoxLayout *layout, const QString &text, const QString &symbol);
    void addFavoritesSection(QVBoxLayout *layout);
    void addRecentSection(QVBoxLayout *layout);
    void addQuickAccessSection(QVBoxLayout *layout);
    void focusFavoriteRow(int position);

    AppState &m_appState;
    QScrollArea *m_scrollArea = nullptr;
    FolderChooser m_folderChooser;
    bool m_quickAccessRefreshQueued = false;
};
