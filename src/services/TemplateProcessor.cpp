#include "services/TemplateProcessor.h"

#include "models/TemplateVariable.h"

#include <QFileInfo>

#include <cmath>

namespace {

QDateTime referenceDate(const FileItem &item, const std::optional<FileMetadata> &metadata)
{
    if (metadata && metadata->dateTaken && metadata->dateTaken->isValid())
        return *metadata->dateTaken;
    if (item.modificationDate.isValid())
        return item.modificationDate;
    return QDateTime::currentDateTime();
}

// The last extension of a file name, without the dot; empty when there is none.
QString pathExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1);
}

QString baseName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return name;
    return name.left(dot);
}

QString value(TemplateVariable variable, const QDate &date, const QDateTime &reference, const FileItem &item,
              const std::optional<FileMetadata> &metadata, int counter)
{
    const QString unknown = QStringLiteral("Unknown");
    const QString fileName = QFileInfo(item.path).fileName();
    switch (variable) {
    case TemplateVariable::year:
        return QString::asprintf("%04d", date.year());
    case TemplateVariable::month:
        return QString::asprintf("%02d", date.month());
    case TemplateVariable::day:
        return QString::asprintf("%02d", date.day());
    case TemplateVariable::date:
        return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
    case TemplateVariable::timestamp:
        // Whole seconds, the fraction dropped toward zero.
        return QString::number(reference.toMSecsSinceEpoch() / 1000);
    case TemplateVariable::original:
        return baseName(fileName);
    case TemplateVariable::counter:
        return QString::asprintf("%03d", counter);
    case TemplateVariable::extension:
        return pathExtension(fileName).toLower();
    case TemplateVariable::camera:
        if (!metadata || !metadata->cameraModel)
            return unknown;
        return QString(*metadata->cameraModel).replace(u' ', u'_');
    case TemplateVariable::iso:
        return metadata && metadata->iso ? QString::number(*metadata->iso) : unknown;
    case TemplateVariable::aperture:
        return metadata && metadata->aperture ? QString::asprintf("f%.1f", *metadata->aperture) : unknown;
    case TemplateVariable::focalLength:
        if (!metadata || !metadata->focalLength || !std::isfinite(*metadata->focalLength) ||
            std::abs(*metadata->focalLength) >= 9.2e18)
            return unknown;
        return QString::number(qint64(std::trunc(*metadata->focalLength))) + QStringLiteral("mm");
    }
    return {};
}

} // namespace

QString TemplateProcessor::sanitizedValue(const QString &value)
{
    if (value == QLatin1String(".") || value == QLatin1String(".."))
        return QStringLiteral("_");
    QString result = value;
    for (QChar &c : result) {
        if (c == u'/' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    return result;
}

QString TemplateProcessor::process(const QString &pattern, const FileItem &fileItem,
                                   const std::optional<FileMetadata> &metadata, int counter, bool appendExtension) const
{
    const QDateTime reference = referenceDate(fileItem, metadata);
    const QDate date = reference.toLocalTime().date();

    QString result;
    result.reserve(pattern.size() + 32);
    qsizetype position = 0;
    while (position < pattern.size()) {
        const qsizetype open = pattern.indexOf(u'{', position);
        if (open < 0)
            break;
        const qsizetype close = pattern.indexOf(u'}', open + 1);
        if (close < 0)
            break;
        const std::optional<TemplateVariable> variable =
            templateVariableFromRawValue(pattern.mid(open + 1, close - open - 1));
        if (!variable) {
            // Not a token: keep the brace and look for one starting after it.
            result += pattern.mid(position, open + 1 - position);
            position = open + 1;
            continue;
        }
        result += pattern.mid(position, open - position);
        result += sanitizedValue(value(*variable, date, reference, fileItem, metadata, counter));
        position = close + 1;
    }
    result += pattern.mid(position);

    if (appendExtension && !result.contains(u'.')) {
        const QString extension = pathExtension(QFileInfo(fileItem.path).fileName());
        if (!extension.isEmpty())
            result += u'.' + sanitizedValue(extension.toLower());
    }
    return result;
}
