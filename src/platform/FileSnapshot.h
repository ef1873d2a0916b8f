#pragma once

#include <QString>

// Keeps a file's present contents aside while an outside program rewrites it,
// so the rewrite can be taken back when its result is not what was asked.
//
// The snapshot is a hard link beside the file: a program that writes a new
// file and renames it over the old one (as exiftool does) leaves the linked
// original untouched, at no copying cost. Where the file system has no hard
// links the snapshot is a full copy. Taking the snapshot back renames it over
// the file, so the file is again byte for byte (and, for a link, inode for
// inode) what it was.
//
// Not copyable; a snapshot neither restored nor discarded is discarded when it
// goes out of scope.
class FileSnapshot
{
public:
    // A snapshot of the regular file at `path`; invalid when none could be made
    // (missing file, unwritable folder).
    explicit FileSnapshot(const QString &path);
    ~FileSnapshot();
    FileSnapshot(const FileSnapshot &) = delete;
    FileSnapshot &operator=(const FileSnapshot &) = delete;

    bool isValid() const { return !m_snapshotPath.isEmpty(); }
    // Puts the kept contents back at the path; false when that failed (the
    // snapshot then stays where it is and its path is logged by the caller).
    bool restore();
    // Drops the kept contents.
    void discard();
    QString snapshotPath() const { return m_snapshotPath; }

private:
    QString m_path;
    QString m_snapshotPath;
    bool m_keep = false;
};
