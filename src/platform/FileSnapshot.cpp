/*
 * Keeps a regular file's contents aside by hard-linking it, or else copying it, to a random hidden
 * name in the same folder, and later either renames that name back over the file or unlinks it.
 * The constructor sets the snapshot path, restore and discard clear it, and the destructor
 * discards whatever is left.
 */
#include "platform/FileSnapshot.h"

#include "platform/FileTransfer.h"

#include <QFile>
#include <QRandomGenerator>

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

QString snapshotName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // "/a.jpg" gives slash 0 and folder "/"; "/x/a.jpg" gives "/x".
    const QString folder = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    return folder + (folder.endsWith(u'/') ? QString() : QStringLiteral("/")) +
           QLatin1String(FileTransfer::temporaryPrefix) +
           QString::number(QRandomGenerator::global()->generate64(), 16) + QStringLiteral(".kept");
}

} // namespace

FileSnapshot::FileSnapshot(const QString &path) : m_path(path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st;
    // lstat, so a symlink or missing path leaves the snapshot invalid.
    if (::lstat(encoded.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    // Only a name collision (EEXIST) retries; four collisions leave the snapshot invalid.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const QString candidate = snapshotName(path);
        const QByteArray name = QFile::encodeName(candidate);
        if (::link(encoded.constData(), name.constData()) == 0) {
            m_snapshotPath = candidate;
            return;
        }
        // Any other link failure gets a single copy attempt.
        if (errno == EEXIST)
            continue;
        // No hard links here (FAT, exFAT, some network file systems): copy.
        if (!FileTransfer::copyItem(path, candidate, true))
            m_snapshotPath = candidate;
        return;
    }
}

FileSnapshot::~FileSnapshot()
{
    discard();
}

bool FileSnapshot::restore()
{
    if (m_snapshotPath.isEmpty())
        return false;
    // Nothing to do when the file still is the kept inode (the program failed
    // before it replaced anything).
    if (FileTransfer::isSameItem(m_path, m_snapshotPath)) {
        discard();
        return true;
    }
    // Replaces whatever the program left at the path with the kept inode.
    if (::rename(QFile::encodeName(m_snapshotPath).constData(), QFile::encodeName(m_path).constData()) != 0) {
        m_keep = true; // the only copy of the former contents now
        return false;
    }
    m_snapshotPath.clear();
    return true;
}

void FileSnapshot::discard()
{
    // A snapshot whose restore failed is never unlinked.
    if (m_snapshotPath.isEmpty() || m_keep)
        return;
    ::unlink(QFile::encodeName(m_snapshotPath).constData());
    m_snapshotPath.clear();
}
