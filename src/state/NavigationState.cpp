/*
 * Keeps the two pane folders, the favorites and the recent folders, loads them from the settings
 * store at construction and writes them back. Lists are stored as JSON arrays of cleaned absolute
 * paths. On load, entries that no longer resolve to a readable folder are held aside as hidden,
 * with a separate order list, so a later write merges them back into their old places instead of
 * losing them. Pane folders are saved on each change, except while m_isInitializing is set; the
 * constructor clears it on the event loop's first turn.
 */
#include "state/NavigationState.h"

#include "platform/LogError.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace {
const QString favoritesKey = QStringLiteral("favoritesBookmarks");
const QString recentKey = QStringLiteral("recentFoldersBookmarks");
const QString leftPaneKey = QStringLiteral("sessionLeftPaneBookmark");
const QString rightPaneKey = QStringLiteral("sessionRightPaneBookmark");

// The stored order of a list whose `shown` part changed: each hidden entry
// keeps its place after the shown entry it followed in `order` (or at the
// front), so a folder missing for a while comes back where it was. Hidden
// entries whose shown neighbour was removed follow the nearest earlier one
// that is still there.
QStringList mergedOrder(const QStringList &order, const QStringList &hidden, const QStringList &shown)
{
    QStringList leading;
    QHash<QString, QStringList> followers;
    std::optional<QString> anchor;
    // Example: order [A,H1,B,H2], hidden [H1,H2], shown [B,A] gives followers A→[H1], B→[H2], so
    // the result is [B,H2,A,H1]. Entries that are neither hidden nor shown, such as removed ones,
    // do not move the anchor.
    for (const QString &entry : order) {
        if (hidden.contains(entry))
            (anchor ? followers[*anchor] : leading).append(entry);
        else if (shown.contains(entry))
            anchor = entry;
    }
    QStringList result = leading;
    for (const QString &entry : shown) {
        result.append(entry);
        result += followers.value(entry);
    }
    // Hidden entries that never appeared in `order` go at the end.
    for (const QString &entry : hidden)
        if (!result.contains(entry))
            result.append(entry);
    return result;
}

void removeIfPresent(const QString &key)
{
    // Only touch the store when there is something to remove, so a launch
    // without old keys writes nothing.
    if (UserDefaults::store().contains(key))
        UserDefaults::store().remove(key);
}
} // namespace

// The session setters call saveSessionState(), which returns early while initializing, so
// restoring the panes writes nothing back to the store.
NavigationState::NavigationState(QObject *parent) : QObject(parent)
{
    loadFavorites();
    loadRecentFolders();
    loadSessionState();
    QTimer::singleShot(0, this, [this] { m_isInitializing = false; });
}

void NavigationState::setLeftPanePath(const QString &path)
{
    // The path is stored before the signals, so handlers can read it back. There is no check for
    // an unchanged path, so setting the same folder again still emits and saves.
    m_leftPanePath = path;
    Q_EMIT leftPanePathChanged(path);
    Q_EMIT changed();
    saveSessionState();
}

void NavigationState::setRightPanePath(const QString &path)
{
    m_rightPanePath = path;
    Q_EMIT rightPanePathChanged(path);
    Q_EMIT changed();
    saveSessionState();
}

void NavigationState::setFavorites(const QStringList &favorites)
{
    // Changes memory and signals only. The store is written by saveFavorites(), as addFavorite()
    // does.
    m_favorites = favorites;
    Q_EMIT favoritesChanged();
    Q_EMIT changed();
}

void NavigationState::setRecentFolders(const QStringList &folders)
{
    m_recentFolders = folders;
    Q_EMIT recentFoldersChanged();
    Q_EMIT changed();
}

std::optional<QString> NavigationState::resolveBookmark(const QString &bookmark)
{
    const QFileInfo info(bookmark);
    // Resolves only when the path is non-empty, absolute and an existing directory, and only then
    // if it is readable. The result is cleaned, e.g. "/a/b/../c/" gives "/a/c".
    if (bookmark.isEmpty() || !info.isAbsolute() || !info.isDir()) {
        QV_LOG_ERROR(QStringLiteral("Failed to resolve bookmark: The folder \"%1\" does not exist.").arg(bookmark),
                     LogCategory::FileManager);
        return std::nullopt;
    }
    if (!info.isReadable()) {
        QV_LOG_ERROR(QStringLiteral("Failed to access security-scoped resource: ") + bookmark,
                     LogCategory::FileManager);
        return std::nullopt;
    }
    return QDir::cleanPath(bookmark);
}

std::optional<QString> NavigationState::createBookmark(const QString &path)
{
    // Checks only that the path is absolute. The folder need not exist.
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        QV_LOG_ERROR(QStringLiteral("Failed to create bookmark for %1: not an absolute path").arg(path),
                     LogCategory::FileManager);
        return std::nullopt;
    }
    return QDir::cleanPath(path);
}

std::optional<QStringList> NavigationState::readBookmarkList(const QString &key)
{
    // Lists are kept as JSON arrays of paths: QSettings' own list encoding
    // reads a one-element list back as a plain string.
    QSettings &store = UserDefaults::store();
    // A missing key, a value that is not text, JSON that is not an array, or any non-string
    // element each give nullopt. Callers treat that as no stored list.
    if (!store.contains(key))
        return std::nullopt;
    const QVariant value = store.value(key);
    if (value.typeId() != QMetaType::QByteArray && value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(value.toByteArray());
    if (!document.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &element : document.array()) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

// Rebuilds `hidden` and `order` from scratch. Example: stored [/a, /gone] with /gone missing gives
// the result [/a], hidden [/gone] and order [/a, /gone]. Empty entries are dropped from every
// list.
std::optional<QStringList> NavigationState::resolveBookmarkList(const QString &key, QStringList &hidden,
                                                                QStringList &order)
{
    hidden.clear();
    order.clear();
    const std::optional<QStringList> stored = readBookmarkList(key);
    if (!stored)
        return std::nullopt;
    QStringList resolved;
    for (const QString &bookmark : *stored) {
        if (const std::optional<QString> path = resolveBookmark(bookmark)) {
            resolved.append(*path);
            order.append(*path);
        } else if (!bookmark.isEmpty()) {
            hidden.append(bookmark);
            order.append(bookmark);
        }
    }
    return resolved;
}

QStringList NavigationState::writeBookmarkList(const QString &key, const QStringList &shown, QStringList &hidden,
                                               QStringList &order, int limit)
{
    QStringList kept;
    for (const QString &path : shown)
        if (const std::optional<QString> bookmark = createBookmark(path))
            kept.append(*bookmark);
    // Shown paths that fail createBookmark are left out, and so are dropped from the saved list.
    QStringList full = mergedOrder(order, hidden, kept);
    full.removeDuplicates();
    // A limit of 0 or less means no limit. Otherwise the front is kept: with limit 3, [n,h,a,b]
    // becomes [n,h,a], so the shown b is not returned.
    if (limit > 0 && full.size() > limit)
        full = full.mid(0, limit);
    QStringList stillHidden;
    // Hidden entries the trim cut off are forgotten, so they are not restored at a later load.
    for (const QString &entry : std::as_const(hidden))
        if (full.contains(entry))
            stillHidden.append(entry);
    hidden = stillHidden;
    order = full;
    UserDefaults::store().setValue(key, QJsonDocument(QJsonArray::fromStringList(full)).toJson(QJsonDocument::Compact));
    // The shown entries the limit left in the list.
    QStringList shownKept;
    for (const QString &path : shown)
        if (!path.isEmpty() && (full.contains(QDir::cleanPath(path)) || full.contains(path)))
            shownKept.append(path);
    return shownKept;
}

void NavigationState::loadFavorites()
{
    // Removes the "favorites" key, which nothing here reads.
    removeIfPresent(QStringLiteral("favorites"));
    const std::optional<QStringList> resolved = resolveBookmarkList(favoritesKey, m_hiddenFavorites, m_favoritesOrder);
    // Without a readable stored list the home folder stands in (not saved).
    setFavorites(resolved ? *resolved : QStringList{QDir::homePath()});
}

void NavigationState::saveFavorites()
{
    writeBookmarkList(favoritesKey, m_favorites, m_hiddenFavorites, m_favoritesOrder, 0);
}

void NavigationState::loadRecentFolders()
{
    removeIfPresent(QStringLiteral("recentFolders"));
    // Without a readable stored list, setRecentFolders() is not called and no signal is sent.
    if (const std::optional<QStringList> resolved =
            resolveBookmarkList(recentKey, m_hiddenRecentFolders, m_recentFoldersOrder))
        setRecentFolders(*resolved);
}

void NavigationState::saveRecentFolders()
{
    // Shown and hidden together never pass the limit; what falls off the end
    // is the oldest, whether it is shown or not.
    const QStringList kept = writeBookmarkList(recentKey, m_recentFolders, m_hiddenRecentFolders, m_recentFoldersOrder,
                                               maximumRecentFolders);
    // Re-publishes only when the limit dropped a shown folder, so an unchanged list emits nothing
    // more.
    if (kept != m_recentFolders)
        setRecentFolders(kept);
}

void NavigationState::loadSessionState()
{
    removeIfPresent(QStringLiteral("sessionLeftPanePath"));
    removeIfPresent(QStringLiteral("sessionRightPanePath"));
    QSettings &store = UserDefaults::store();
    auto restore = [&](const QString &key, const QString &failure, void (NavigationState::*setter)(const QString &)) {
        // A missing key leaves the pane's folder unset. A value that is not text, or that no
        // longer resolves, is logged and removed from the store, so the same failure does not
        // repeat at the next launch.
        if (!store.contains(key))
            return;
        const QVariant value = store.value(key);
        const std::optional<QString> path =
            value.typeId() == QMetaType::QString ? resolveBookmark(value.toString()) : std::optional<QString>();
        if (path) {
            (this->*setter)(*path);
        } else {
            QV_LOG_ERROR(failure, LogCategory::FileManager);
            store.remove(key);
        }
    };
    restore(leftPaneKey, QStringLiteral("Failed to resolve left pane bookmark"), &NavigationState::setLeftPanePath);
    restore(rightPaneKey, QStringLiteral("Failed to resolve right pane bookmark"), &NavigationState::setRightPanePath);
}

void NavigationState::saveSessionState()
{
    if (m_isInitializing)
        return;
    QSettings &store = UserDefaults::store();
    auto save = [&](const QString &key, const QString &path) {
        // An empty pane clears its key instead of storing an empty path. A relative path fails
        // createBookmark() and leaves the old stored value in place.
        if (path.isEmpty()) {
            store.remove(key);
            return;
        }
        if (const std::optional<QString> bookmark = createBookmark(path))
            store.setValue(key, *bookmark);
    };
    save(leftPaneKey, m_leftPanePath);
    save(rightPaneKey, m_rightPanePath);
}

void NavigationState::addToRecentFolders(const QString &path)
{
    // Moves the folder to the front of both the shown list and the order, after removing earlier
    // copies and unhiding it. Shown entries are capped here, and saveRecentFolders() then caps
    // shown plus hidden entries together at the same limit.
    const QString cleaned = QDir::cleanPath(path);
    QStringList folders = m_recentFolders;
    folders.removeAll(cleaned);
    m_hiddenRecentFolders.removeAll(cleaned);
    m_recentFoldersOrder.removeAll(cleaned);
    // Newest of all, also before hidden entries that led the list.
    m_recentFoldersOrder.prepend(cleaned);
    folders.prepend(cleaned);
    if (folders.size() > maximumRecentFolders)
        folders = folders.mid(0, maximumRecentFolders);
    setRecentFolders(folders);
    saveRecentFolders();
}

void NavigationState::addFavorite(const QString &path)
{
    const QString cleaned = QDir::cleanPath(path);
    // Comparison is on the cleaned path, so "/a/" and "/a" count as one. The new favorite goes
    // last and needs no place in m_favoritesOrder, because mergedOrder lays out shown entries in
    // their own order.
    if (m_favorites.contains(cleaned))
        return;
    m_hiddenFavorites.removeAll(cleaned);
    setFavorites(m_favorites + QStringList{cleaned});
    saveFavorites();
}

void NavigationState::clearRecentFolders()
{
    // Hidden entries are forgotten as well, so the stored list is written empty.
    m_hiddenRecentFolders.clear();
    m_recentFoldersOrder.clear();
    setRecentFolders({});
    saveRecentFolders();
}
