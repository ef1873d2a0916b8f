#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>

// The names in one folder, read with one directory listing, so that many
// "is this name free?" questions cost a set lookup each instead of a path
// lookup in the file system (which, for a name that is not there, searches
// the folder on disk every time).
//
// A miss proves a name free only where the folder tells names apart byte for
// byte. A folder that answers to another spelling of a name (a volume or
// folder that ignores letter case) is found out by one probe when the
// listing is read; there, and for a folder that cannot be listed, nothing is
// proved and callers ask the file system as before. A hit proves nothing
// either: the item may be the caller's own file under a second name.
//
// What it holds is the folder as it was when read: take one per question
// batch (one preview run), not one per session.
class FolderEntryNames
{
public:
    explicit FolderEntryNames(const QString &folder);

    // True when no entry named exactly `name` was in the folder and a miss
    // there is proof that nothing answers to the name.
    bool provesFree(const QString &name) const;

    FolderEntryNames(const FolderEntryNames &) = delete;
    FolderEntryNames &operator=(const FolderEntryNames &) = delete;

private:
    // All names back to back, each ended by a NUL, and a set of views into
    // that one buffer: ten thousand names cost no ten thousand allocations.
    QByteArray m_buffer;
    QSet<QByteArrayView> m_names;
    bool m_exactNames = false;
};
