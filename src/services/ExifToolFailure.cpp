#include "services/ExifToolFailure.h"

#include <QFileInfo>

namespace ExifToolFailure {

QString message(const ProcessResult &result)
{
    if (result.error)
        return *result.error;
    if (result.output)
        return *result.output;
    return QStringLiteral("Unknown error");
}

QString fileArgument(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace ExifToolFailure
