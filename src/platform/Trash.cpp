#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace {

// The data home and the folders above it up to the first one that exists,
// made with owner-only permissions as the base directory rules ask. When they
// cannot be made, Qt finds no Trash and the move below says so.
void ensureDataHome()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || QFileInfo::exists(dataHome))
        return;
    QStringList missing;
    for (QString folder = QDir::cleanPath(dataHome); !QFileInfo::exists(folder) && folder != QLatin1String("/");
         folder = QFileInfo(folder).path())
        missing.prepend(folder);
    for (const QString &folder : std::as_const(missing))
        if (!QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return;
}

} // namespace

namespace Trash {

bool moveToTrash(const QString &path, QString *placed, QString *errorText)
{
    const QString original = QFileInfo(path).absoluteFilePath();
    ensureDataHome();
    // Where Qt puts the item when it finds no Trash; folders it makes there
    // are taken away again.
    const bool strayFoldersExisted =
        QFileInfo::exists(QStringLiteral("files")) || QFileInfo::exists(QStringLiteral("info"));
    QFile file(original);
    if (!file.moveToTrash()) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    if (QDir::isAbsolutePath(file.fileName())) {
        if (placed)
            *placed = file.fileName();
        return true;
    }
    // Qt found no Trash folder and used a relative one: the item now sits
    // under the working folder. Bring it back and drop the info file Qt wrote
    // beside it.
    const QFileInfo stray(file.fileName());
    const QString info =
        QDir::cleanPath(stray.absolutePath() + QStringLiteral("/../info/") + stray.fileName() + ".trashinfo");
    if (std::rename(QFile::encodeName(stray.absoluteFilePath()).constData(), QFile::encodeName(original).constData()) ==
        0) {
        QFile::remove(info);
        if (!strayFoldersExisted) {
            QDir().rmdir(stray.absolutePath());
            QDir().rmdir(QFileInfo(info).absolutePath());
        }
        if (errorText)
            *errorText = QStringLiteral("No Trash folder could be found or made");
    } else if (errorText) {
        *errorText = QStringLiteral("No Trash folder could be found or made; the item was left at %1")
                         .arg(stray.absoluteFilePath());
    }
    return false;
}

} // namespace Trash
