// The writing operations of ExifToolService: each is one exiftool run that
// rewrites the file in place.

#include "platform/LogError.h"
#include "services/ExifDateText.h"
#include "services/ExifTagName.h"
#include "services/ExifToolFailure.h"
#include "services/ExifToolService.h"

#include <limits>

namespace {

const QString overwriteOriginal = QStringLiteral("-overwrite_original");

// IPTC defaults to Latin-1 inside exiftool; these make it store (and declare)
// UTF-8 so descriptions and keywords in any script survive.
QStringList iptcUtf8Arguments()
{
    return {QStringLiteral("-charset"), QStringLiteral("iptc=UTF8"), QStringLiteral("-IPTC:CodedCharacterSet=UTF8")};
}

// A list tag typed as "a, b" is written as the two values a and b; other tags
// are not affected by the separator.
QStringList listSeparatorArguments()
{
    return {QStringLiteral("-sep"), QStringLiteral(", ")};
}

QString assignment(const QString &tag, const QString &value)
{
    return QLatin1Char('-') + tag + QLatin1Char('=') + value;
}

void requireAllowedTag(const QString &tag)
{
    if (!ExifTagName::isAllowed(tag))
        throw ExifToolError::executionFailed(QStringLiteral("Invalid tag name \"%1\"").arg(tag));
}

// The field edits' own arguments: charset options when an IPTC tag gets a
// value, the list separator, then one assignment per entry.
QStringList fieldArguments(const QMap<QString, QString> &fields)
{
    QStringList arguments;
    bool writesIptc = false;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        writesIptc = writesIptc || (ExifTagName::isIptc(it.key()) && !it.value().isEmpty());
    if (writesIptc)
        arguments += iptcUtf8Arguments();
    arguments += listSeparatorArguments();
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        arguments.append(assignment(it.key(), it.value()));
    return arguments;
}

} // namespace

QString ExifToolService::shiftText(qint64 seconds)
{
    const qint64 days = seconds / 86400;
    const qint64 hours = (seconds % 86400) / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    const qint64 rest = seconds % 60;
    return QStringLiteral("%1 %2:%3:%4").arg(days).arg(hours).arg(minutes).arg(rest);
}

QFuture<void> ExifToolService::writeAIMetadata(const QString &path, const QString &description,
                                               const QStringList &keywords)
{
    return m_executor.submit([this, path, description, keywords] {
        const QString executable = requireExecutable();
        QStringList arguments = {overwriteOriginal};
        arguments += iptcUtf8Arguments();
        arguments.append(assignment(QStringLiteral("IPTC:Caption-Abstract"), description));
        for (const QString &keyword : keywords)
            arguments.append(assignment(QStringLiteral("IPTC:Keywords"), keyword));
        arguments.append(assignment(QStringLiteral("XMP:Description"), description));
        for (const QString &keyword : keywords)
            arguments.append(assignment(QStringLiteral("XMP:Subject"), keyword));
        arguments.append(ExifToolFailure::fileArgument(path));
        runChecked(executable, arguments);
    });
}

QFuture<void> ExifToolService::writeField(const QString &path, const QString &field, const QString &value)
{
    return m_executor.submit([this, path, field, value] {
        const QString executable = requireExecutable();
        try {
            requireAllowedTag(field);
            QStringList arguments = {overwriteOriginal};
            arguments += fieldArguments({{field, value}});
            arguments.append(ExifToolFailure::fileArgument(path));
            runChecked(executable, arguments);
        } catch (const ExifToolError &error) {
            QV_LOG_ERROR(QStringLiteral("ExifTool writeField failed for ") + field + QStringLiteral(": ") +
                             error.message(),
                         LogCategory::ExifTool);
            throw ExifToolError::executionFailed(field + QStringLiteral(": ") + error.message());
        }
    });
}

QFuture<void> ExifToolService::deleteField(const QString &path, const QString &field)
{
    return m_executor.submit([this, path, field] {
        const QString executable = requireExecutable();
        requireAllowedTag(field);
        runChecked(executable, {overwriteOriginal, assignment(field, {}), ExifToolFailure::fileArgument(path)});
    });
}

QFuture<void> ExifToolService::adjustDates(const QString &path, qint64 seconds)
{
    return m_executor.submit([this, path, seconds] { adjustDatesNow(path, seconds); });
}

void ExifToolService::adjustDatesNow(const QString &path, qint64 seconds)
{
    const QString executable = requireExecutable();
    // The magnitude of the most negative value does not exist in 64 bits.
    if (seconds == std::numeric_limits<qint64>::min())
        throw ExifToolError::executionFailed(QStringLiteral("Time offset out of range"));
    const QString shift =
        (seconds >= 0 ? QStringLiteral("+=") : QStringLiteral("-=")) + shiftText(seconds >= 0 ? seconds : -seconds);
    runChecked(executable, {overwriteOriginal, QStringLiteral("-AllDates") + shift,
                            QStringLiteral("-FileModifyDate") + shift, ExifToolFailure::fileArgument(path)});
}

QFuture<void> ExifToolService::setDates(const QString &path, const QDateTime &date)
{
    return m_executor.submit([this, path, date] { setDatesNow(path, date); });
}

void ExifToolService::setDatesNow(const QString &path, const QDateTime &date)
{
    const QString executable = requireExecutable();
    if (!date.isValid())
        throw ExifToolError::executionFailed(QStringLiteral("Invalid date"));
    const QString text = ExifDateText::format(date);
    runChecked(executable, {overwriteOriginal, assignment(QStringLiteral("AllDates"), text),
                            assignment(QStringLiteral("FileModifyDate"), text), ExifToolFailure::fileArgument(path)});
}

QFuture<void> ExifToolService::setDateOnly(const QString &path, const QDateTime &date)
{
    return m_executor.submit([this, path, date] { setDateOnlyNow(path, date); });
}

void ExifToolService::setDateOnlyNow(const QString &path, const QDateTime &date)
{
    const QMap<QString, QString> fields = readFieldsNow(path);
    std::optional<QString> existing;
    if (fields.contains(QStringLiteral("EXIF:DateTimeOriginal")))
        existing = fields.value(QStringLiteral("EXIF:DateTimeOriginal"));
    else if (fields.contains(QStringLiteral("EXIF:CreateDate")))
        existing = fields.value(QStringLiteral("EXIF:CreateDate"));
    QTime time(0, 0, 0);
    if (existing) {
        if (const std::optional<QDateTime> parsed = ExifDateText::parse(*existing))
            time = parsed->time();
    }
    if (!date.isValid())
        return;
    const QDateTime combined(date.toLocalTime().date(), time, Qt::LocalTime);
    if (!combined.isValid())
        return; // e.g. a time of day that the new day skips (a daylight-saving gap)
    setDatesNow(path, combined);
}

QFuture<void> ExifToolService::writeFields(const QString &path, const QMap<QString, QString> &fields)
{
    return m_executor.submit([this, path, fields] { writeFieldsNow(path, fields); });
}

void ExifToolService::writeFieldsNow(const QString &path, const QMap<QString, QString> &fields)
{
    const QString executable = requireExecutable();
    if (fields.isEmpty())
        return;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        requireAllowedTag(it.key());
    QStringList arguments = {overwriteOriginal};
    arguments += fieldArguments(fields);
    arguments.append(ExifToolFailure::fileArgument(path));
    runChecked(executable, arguments);
}

QFuture<void> ExifToolService::applyAdjustments(const QString &path, const MetadataAdjustmentSettings &settings)
{
    return m_executor.submit([this, path, settings] {
        if (!settings.enabled)
            return;
        if (!settings.fieldEdits.isEmpty())
            writeFieldsNow(path, settings.fieldEdits);
        // Only the first date operation that applies runs.
        if (settings.setSpecificDateTime && settings.specificDateTime.isValid()) {
            setDatesNow(path, settings.specificDateTime);
        } else if (settings.setDateOnly && settings.specificDate.isValid()) {
            setDateOnlyNow(path, settings.specificDate);
        } else if (settings.adjustTime) {
            const std::optional<qint64> offset = settings.totalAdjustmentSeconds();
            if (!offset)
                throw ExifToolError::executionFailed(QStringLiteral("Time offset out of range"));
            if (*offset != 0)
                adjustDatesNow(path, *offset);
        }
    });
}
