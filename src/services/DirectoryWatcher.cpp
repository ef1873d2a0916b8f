#include "services/DirectoryWatcher.h"

#include "platform/LogError.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>

DirectoryWatcher::DirectoryWatcher(QObject *parent)
    : QObject(parent), m_watcher(new QFileSystemWatcher(this)), m_debounceTimer(new QTimer(this))
{
    m_debounceTimer->setSingleShot(true);
    m_debounceTimer->setInterval(debounceIntervalMs);
    connect(m_debounceTimer, &QTimer::timeout, this,
            [] { NotificationHub::instance().post(NotificationNames::refreshFileExplorers); });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &DirectoryWatcher::handleChange);
}

DirectoryWatcher::~DirectoryWatcher()
{
    stopWatchingAll();
}

void DirectoryWatcher::updateWatchedDirectories(const QString &left, const QString &right)
{
    QSet<QString> wanted;
    for (const QString &folder : {left, right})
        if (!folder.isEmpty())
            wanted.insert(QDir::cleanPath(folder));
    // The watcher's own list is the truth: a deleted folder has left it already.
    const QStringList watched = m_watcher->directories();
    for (const QString &folder : watched)
        if (!wanted.contains(folder))
            m_watcher->removePath(folder);
    for (const QString &folder : std::as_const(wanted))
        watch(folder);
}

void DirectoryWatcher::watch(const QString &folder)
{
    const QString path = QDir::cleanPath(folder);
    if (m_watcher->directories().contains(path))
        return;
    // Checked first so a missing folder is our log line, not a Qt warning.
    if (!QFileInfo(path).isDir() || !m_watcher->addPath(path))
        QV_LOG_ERROR(QStringLiteral("DirectoryWatcher: Failed to open %1 for watching").arg(path),
                     LogCategory::FileManager);
}

void DirectoryWatcher::stopWatchingAll()
{
    const QStringList watched = m_watcher->directories();
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
}

void DirectoryWatcher::handleChange(const QString &)
{
    m_debounceTimer->start();
}

QStringList DirectoryWatcher::watchedDirectories() const
{
    return m_watcher->directories();
}

bool DirectoryWatcher::isRefreshPending() const
{
    return m_debounceTimer->isActive();
}
