/*
 * Classifies a path with one stat and builds the refusal messages for names that cannot be
 * represented or files that are not regular.
 */
#include "platform/RegularFile.h"

#include "platform/FileNames.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace RegularFile {

Kind kindOf(const QString &path)
{
    struct stat status;
    // Any stat failure, including a denied permission, counts as missing.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return Kind::missing;
    return S_ISREG(status.st_mode) ? Kind::regular : Kind::notRegular;
}

bool isOpenable(const QString &path)
{
    return FileNames::isRepresentable(path) && isRegular(path);
}

QString notRegularText(const QString &path)
{
    return QStringLiteral("“%1” is not a regular file.").arg(FileNames::printable(QFileInfo(path).fileName()));
}

std::optional<QString> refusal(const QString &path)
{
    if (!FileNames::isRepresentable(path))
        return FileNames::refusalText(path);
    // A missing file passes here, so refusal and isOpenable can disagree for it.
    if (kindOf(path) == Kind::notRegular)
        return notRegularText(path);
    return std::nullopt;
}

} // namespace RegularFile
