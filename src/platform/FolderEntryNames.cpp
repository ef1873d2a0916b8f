#include "platform/FolderEntryNames.h"

#include <QFile>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// The name with the letter case of its first ASCII letter swapped; empty when
// it holds no ASCII letter.
QByteArray otherCase(const QByteArray &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name.at(i));
        if (std::isalpha(c) && c < 0x80) {
            QByteArray swapped = name;
            swapped[i] = char(std::islower(c) ? std::toupper(c) : std::tolower(c));
            return swapped;
        }
    }
    return {};
}

} // namespace

FolderEntryNames::FolderEntryNames(const QString &folder)
{
    const QByteArray folderBytes = QFile::encodeName(folder);
    DIR *directory = ::opendir(folderBytes.constData());
    if (!directory)
        return;
    bool complete = false;
    qsizetype count = 0;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(directory);
        if (!entry) {
            complete = errno == 0;
            break;
        }
        m_buffer.append(entry->d_name, qsizetype(std::strlen(entry->d_name)) + 1);
        ++count;
    }
    ::closedir(directory);
    if (!complete)
        return; // a partial listing proves nothing
    m_names.reserve(count);
    for (const char *name = m_buffer.constData(), *end = name + m_buffer.size(); name < end;) {
        const QByteArrayView view(name, qsizetype(std::strlen(name)));
        m_names.insert(view);
        name += view.size() + 1;
    }

    // Does the folder answer to a name spelled in another case? Ask once,
    // with a spelling that is not itself an entry.
    for (const QByteArrayView name : std::as_const(m_names)) {
        const QByteArray probe = otherCase(name.toByteArray());
        if (probe.isEmpty() || m_names.contains(probe))
            continue;
        struct stat status;
        const QByteArray path = folderBytes.endsWith('/') ? folderBytes + probe : folderBytes + '/' + probe;
        m_exactNames = ::lstat(path.constData(), &status) != 0 && errno == ENOENT;
        return;
    }
}

bool FolderEntryNames::provesFree(const QString &name) const
{
    return m_exactNames && !m_names.contains(QFile::encodeName(name));
}
