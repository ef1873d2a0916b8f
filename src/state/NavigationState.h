#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

// Which folder each pane shows, the favourite folders and the recently opened
// folders, kept across launches. A "bookmark" here is the folder's absolute,
// cleaned path; it resolves while the path is a readable folder.
//
// Favourite and recent folders that are missing at launch (an unplugged drive)
// stay in the store and are only hidden from the lists shown; every save
// writes them back in their places, so they reappear where they were once
// the folder is there again. The stored recent list holds at most ten
// entries, shown and hidden together.
//
// Pane folders save on every assignment; `isInitializing` (true until the
// event loop has run once after construction) suppresses that while the
// stored values are restored.
class NavigationState : public QObject
{
    Q_OBJECT
public:
    explicit NavigationState(QObject *parent = nullptr);

    // Empty for "no folder".
    QString leftPanePath() const { return m_leftPanePath; }
    void setLeftPanePath(const QString &path);
    QString rightPanePath() const { return m_rightPanePath; }
    void setRightPanePath(const QString &path);

    QStringList favorites() const { return m_favorites; }
    void setFavorites(const QStringList &favorites);
    QStringList recentFolders() const { return m_recentFolders; }
    void setRecentFolders(const QStringList &folders);

    bool isInitializing() const { return m_isInitializing; }

    static std::optional<QString> resolveBookmark(const QString &bookmark);
    static std::optional<QString> createBookmark(const QString &path);

    void loadFavorites();
    void saveFavorites();
    void loadRecentFolders();
    void saveRecentFolders();
    void loadSessionState();
    void saveSessionState();

    void addToRecentFolders(const QString &path);
    void addFavorite(const QString &path);
    // An explicit "Clear Recent": also forgets the folders hidden because they
    // were missing at launch, then saves.
    void clearRecentFolders();

    static constexpr int maximumRecentFolders = 10;

Q_SIGNALS:
    void changed();
    void leftPanePathChanged(const QString &path);
    void rightPanePathChanged(const QString &path);
    void favoritesChanged();
    void recentFoldersChanged();

private:
    // Reads a stored list of bookmarks; nullopt when the key is missing or holds
    // anything but a list of texts.
    static std::optional<QStringList> readBookmarkList(const QString &key);
    // Resolves a stored list: the folders there now, in order; the others go
    // to `hidden`; `order` gets every entry in stored order. Nullopt as for
    // readBookmarkList.
    static std::optional<QStringList> resolveBookmarkList(const QString &key, QStringList &hidden, QStringList &order);
    // Stores `shown` with the hidden entries in their places (see `order`), at
    // most `limit` entries when it is positive; updates `hidden` and `order`
    // to what was stored and returns the shown entries that were kept.
    static QStringList writeBookmarkList(const QString &key, const QStringList &shown, QStringList &hidden,
                                         QStringList &order, int limit);

    QString m_leftPanePath;
    QString m_rightPanePath;
    QStringList m_favorites;
    QStringList m_recentFolders;
    QStringList m_hiddenFavorites;
    QStringList m_hiddenRecentFolders;
    // Every stored entry, shown and hidden, in stored order.
    QStringList m_favoritesOrder;
    QStringList m_recentFoldersOrder;
    bool m_isInitializing = true;
};
