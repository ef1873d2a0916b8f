#include "state/NavigationState.h"

#include "platform/LogError.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace {
const QString favoritesKey = QStringLiteral("favoritesBookmarks");
const QString recentKey = QStringLiteral("recentFoldersBookmarks");
const QString leftPaneKey = QStringLiteral("sessionLeftPaneBookmark");
const QString rightPaneKey = QStringLiteral("sessionRightPaneBookmark");

void removeIfPresent(const QString &key)
{
    // Only touch the store when there is something to remove, so a launch
    // without old keys writes nothing.
    if (UserDefaults::store().contains(key))
        UserDefaults::store().remove(key);
}
} // namespace

NavigationState::NavigationState(QObject *parent) : QObject(parent)
{
    loadFavorites();
    loadRecentFolders();
    loadSessionState();
    QTimer::singleShot(0, this, [this] { m_isInitializing = false; });
}

void NavigationState::setLeftPanePath(const QString &path)
{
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

std::optional<QStringList> NavigationState::resolveBookmarkList(const QString &key, QStringList &hidden)
{
    hidden.clear();
    const std::optional<QStringList> stored = readBookmarkList(key);
    if (!stored)
        return std::nullopt;
    QStringList resolved;
    for (const QString &bookmark : *stored) {
        if (const std::optional<QString> path = resolveBookmark(bookmark))
            resolved.append(*path);
        else if (!bookmark.isEmpty())
            hidden.append(bookmark);
    }
    return resolved;
}

void NavigationState::writeBookmarkList(const QString &key, const QStringList &shown, const QStringList &hidden)
{
    QJsonArray bookmarks;
    for (const QString &path : shown)
        if (const std::optional<QString> bookmark = createBookmark(path))
            bookmarks.append(*bookmark);
    for (const QString &path : hidden)
        if (!bookmarks.contains(path))
            bookmarks.append(path);
    UserDefaults::store().setValue(key, QJsonDocument(bookmarks).toJson(QJsonDocument::Compact));
}

void NavigationState::loadFavorites()
{
    removeIfPresent(QStringLiteral("favorites"));
    const std::optional<QStringList> resolved = resolveBookmarkList(favoritesKey, m_hiddenFavorites);
    // Without a readable stored list the home folder stands in (not saved).
    setFavorites(resolved ? *resolved : QStringList{QDir::homePath()});
}

void NavigationState::saveFavorites()
{
    writeBookmarkList(favoritesKey, m_favorites, m_hiddenFavorites);
}

void NavigationState::loadRecentFolders()
{
    removeIfPresent(QStringLiteral("recentFolders"));
    if (const std::optional<QStringList> resolved = resolveBookmarkList(recentKey, m_hiddenRecentFolders))
        setRecentFolders(*resolved);
}

void NavigationState::saveRecentFolders()
{
    writeBookmarkList(recentKey, m_recentFolders, m_hiddenRecentFolders);
}

void NavigationState::loadSessionState()
{
    removeIfPresent(QStringLiteral("sessionLeftPanePath"));
    removeIfPresent(QStringLiteral("sessionRightPanePath"));
    QSettings &store = UserDefaults::store();
    auto restore = [&](const QString &key, const QString &failure, void (NavigationState::*setter)(const QString &)) {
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
    const QString cleaned = QDir::cleanPath(path);
    QStringList folders = m_recentFolders;
    folders.removeAll(cleaned);
    m_hiddenRecentFolders.removeAll(cleaned);
    folders.prepend(cleaned);
    if (folders.size() > maximumRecentFolders)
        folders = folders.mid(0, maximumRecentFolders);
    setRecentFolders(folders);
    saveRecentFolders();
}

void NavigationState::addFavorite(const QString &path)
{
    const QString cleaned = QDir::cleanPath(path);
    if (m_favorites.contains(cleaned))
        return;
    m_hiddenFavorites.removeAll(cleaned);
    setFavorites(m_favorites + QStringList{cleaned});
    saveFavorites();
}

void NavigationState::clearRecentFolders()
{
    m_hiddenRecentFolders.clear();
    setRecentFolders({});
    saveRecentFolders();
}
