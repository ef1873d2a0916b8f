#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

// Notices changes in the folders the two explorer panes show and asks every
// pane to reload, once per burst: each change restarts a short timer, and when
// it runs out "refreshFileExplorers" is posted. Whoever made the change (this
// application, a file manager, a camera import) makes no difference, and one
// notification covers both panes.
//
// Each folder is watched once (inotify through QFileSystemWatcher), for
// changes to its entries only, not inside its subfolders. The folder itself
// being renamed, moved or deleted by another program is a change too: Qt's
// watch reports no rename of the watched folder, so a second inotify watch
// looks at the folder's own identity (self-move and self-delete). A folder
// that is deleted or moved away drops out of the watched set; the next update
// that names it again watches it anew once it exists.
//
// Used on the UI thread only.
class DirectoryWatcher : public QObject
{
    Q_OBJECT
public:
    // Long enough to gather a copy or an import into one reload, short enough
    // that a pane still feels live.
    static constexpr int debounceIntervalMs = 500;

    explicit DirectoryWatcher(QObject *parent = nullptr);
    ~DirectoryWatcher() override;

    // Makes the watched set equal to the given folders; an empty path is "no
    // folder", and two equal folders count once. Folders still wanted keep
    // their watch untouched.
    void updateWatchedDirectories(const QString &left, const QString &right);
    // Starts watching `folder` unless it is watched already; logs a folder
    // that cannot be watched and keeps nothing for it.
    void watch(const QString &folder);
    void stopWatchingAll();
    // Restarts the debounce timer; the folder plays no further part.
    void handleChange(const QString &folder);

    QStringList watchedDirectories() const;
    bool isRefreshPending() const;

private:
    void unwatch(const QString &folder);
    void watchIdentity(const QString &folder);
    void unwatchIdentity(const QString &folder);
    void readIdentityEvents();

    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_debounceTimer = nullptr;
    // The inotify instance for the folders' own moves and deletions, and its
    // watches: one descriptor per folder inode, naming every path watched
    // through it.
    int m_identityFd = -1;
    QSocketNotifier *m_identityNotifier = nullptr;
    QHash<int, QStringList> m_identityWatches;
};
