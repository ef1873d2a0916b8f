/*
 * Watches up to two folders and turns any change into one debounced refresh notification. A
 * QFileSystemWatcher reports changes to a folder's entries. A separate non-blocking inotify
 * instance, read through a socket notifier, reports the folder itself being moved or deleted. Both
 * paths end in handleChange, which restarts a single-shot timer whose timeout posts the refresh.
 * m_identityWatches maps each inotify descriptor to the paths watched through it. watch and
 * unwatch keep it in step with the Qt watcher's list, always acting on the Qt watch first.
 */
#include "services/DirectoryWatcher.h"

#include "platform/LogError.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// With IN_ONLYDIR, inotify_add_watch fails when the path is not a directory.
constexpr uint32_t identityEvents = IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;
} // namespace

DirectoryWatcher::DirectoryWatcher(QObject *parent)
    : QObject(parent), m_watcher(new QFileSystemWatcher(this)), m_debounceTimer(new QTimer(this))
{
    // Because the timer is single-shot and start() restarts it, changes at 0, 300 and 600 ms give
    // one post at 1100 ms.
    m_debounceTimer->setSingleShot(true);
    m_debounceTimer->setInterval(debounceIntervalMs);
    connect(m_debounceTimer, &QTimer::timeout, this,
            [] { NotificationHub::instance().post(NotificationNames::refreshFileExplorers); });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &DirectoryWatcher::handleChange);
    // Non-blocking, so the read loop in readIdentityEvents ends once the queue is drained instead
    // of stalling the UI thread. CLOEXEC keeps the descriptor out of child processes.
    m_identityFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_identityFd >= 0) {
        m_identityNotifier = new QSocketNotifier(m_identityFd, QSocketNotifier::Read, this);
        connect(m_identityNotifier, &QSocketNotifier::activated, this, &DirectoryWatcher::readIdentityEvents);
    } else {
        QV_LOG_ERROR(QStringLiteral("DirectoryWatcher: Failed to watch moved folders: ") +
                         QString::fromLocal8Bit(::strerror(errno)),
                     LogCategory::FileManager);
    }
}

DirectoryWatcher::~DirectoryWatcher()
{
    // The inotify watches are removed while the descriptor is still open. The notifier is deleted
    // before the descriptor it listens on is closed.
    stopWatchingAll();
    delete m_identityNotifier;
    if (m_identityFd >= 0)
        ::close(m_identityFd);
}

void DirectoryWatcher::updateWatchedDirectories(const QString &left, const QString &right)
{
    QSet<QString> wanted;
    // cleanPath makes "/a/b/" and "/a/b" the same entry, so equal panes give one watch.
    for (const QString &folder : {left, right})
        if (!folder.isEmpty())
            wanted.insert(QDir::cleanPath(folder));
    // The watcher's own list is the truth: a deleted folder has left it already.
    const QStringList watched = m_watcher->directories();
    // Unwanted folders are dropped first, then the wanted ones are added. watch() leaves the
    // folders that are already watched untouched.
    for (const QString &folder : watched)
        if (!wanted.contains(folder))
            unwatch(folder);
    for (const QString &folder : std::as_const(wanted))
        watch(folder);
}

void DirectoryWatcher::watch(const QString &folder)
{
    const QString path = QDir::cleanPath(folder);
    // This early return also keeps a second call from adding the path to the identity list again.
    if (m_watcher->directories().contains(path))
        return;
    // Checked first so a missing folder is our log line, not a Qt warning.
    if (!QFileInfo(path).isDir() || !m_watcher->addPath(path)) {
        QV_LOG_ERROR(QStringLiteral("DirectoryWatcher: Failed to open %1 for watching").arg(path),
                     LogCategory::FileManager);
        return;
    }
    // The identity watch is added only after the Qt watch succeeded, so a path is never followed
    // without its entry watch.
    watchIdentity(path);
}

void DirectoryWatcher::stopWatchingAll()
{
    const QStringList watched = m_watcher->directories();
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    for (auto it = m_identityWatches.constBegin(); it != m_identityWatches.constEnd(); ++it)
        ::inotify_rm_watch(m_identityFd, it.key());
    m_identityWatches.clear();
}

void DirectoryWatcher::unwatch(const QString &folder)
{
    m_watcher->removePath(folder);
    unwatchIdentity(folder);
}

void DirectoryWatcher::watchIdentity(const QString &folder)
{
    if (m_identityFd < 0)
        return;
    const int wd = ::inotify_add_watch(m_identityFd, QFile::encodeName(folder).constData(), identityEvents);
    if (wd < 0) {
        QV_LOG_ERROR(QStringLiteral("DirectoryWatcher: Failed to open %1 for watching").arg(folder),
                     LogCategory::FileManager);
        return;
    }
    // inotify gives the same descriptor for two paths to one inode, so the paths share a list.
    QStringList &paths = m_identityWatches[wd];
    if (!paths.contains(folder))
        paths.append(folder);
}

void DirectoryWatcher::unwatchIdentity(const QString &folder)
{
    // The kernel watch is removed only when its last path goes, since other paths may still share
    // it. A path sits under one descriptor, so the search stops at the first list holding it.
    for (auto it = m_identityWatches.begin(); it != m_identityWatches.end(); ++it) {
        if (!it->removeAll(folder))
            continue;
        if (it->isEmpty()) {
            ::inotify_rm_watch(m_identityFd, it.key());
            m_identityWatches.erase(it);
        }
        return;
    }
}

void DirectoryWatcher::readIdentityEvents()
{
    // Aligned so the cast below is valid.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(m_identityFd, buffer, sizeof buffer);
        // When the queue is drained, the non-blocking read returns -1, which ends the handler.
        if (length <= 0)
            return;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            // Each record is the header plus len name bytes. The offset advances before any
            // continue, so skipped events are stepped over.
            offset += ssize_t(sizeof(inotify_event) + event->len);
            const auto found = m_identityWatches.find(event->wd);
            if (found == m_identityWatches.end())
                continue;
            if (event->mask & (IN_MOVE_SELF | IN_DELETE_SELF)) {
                // The path no longer names the folder that was watched: stop
                // following that inode, so a later update watches whatever
                // is at the path then.
                const QStringList paths = *found;
                for (const QString &path : paths)
                    m_watcher->removePath(path);
                ::inotify_rm_watch(m_identityFd, event->wd);
                m_identityWatches.erase(found);
                handleChange(paths.value(0));
            } else if (event->mask & IN_IGNORED) {
                // The kernel has already dropped this watch itself, so only the map entry goes.
                m_identityWatches.erase(found);
            }
        }
    }
}

void DirectoryWatcher::handleChange(const QString &)
{
    // The folder is ignored. Each call pushes the post back by the full interval.
    m_debounceTimer->start();
}

QStringList DirectoryWatcher::watchedDirectories() const
{
    return m_watcher->directories();
}

bool DirectoryWatcher::isRefreshPending() const
{
    // While the timer runs, a refresh post is still to come.
    return m_debounceTimer->isActive();
}
