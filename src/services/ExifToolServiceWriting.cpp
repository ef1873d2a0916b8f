// The writing operations of ExifToolService: each is one exiftool run that
// rewrites the file in place.

#include "models/MetadataFieldCategory.h"
#include "platform/FileSnapshot.h"
#include "platform/LogError.h"
#include "platform/imaging/ExifReader.h"
#include "services/ExifDateText.h"
#include "services/ExifTagName.h"
#include "services/ExifToolFailure.h"
#include "services/ExifToolService.h"
#include "services/ExifToolWriteCheck.h"

#include <QCalendar>
#include <QRegularExpression>

#include <limits>

namespace {

const QString overwriteOriginal = QStringLiteral("-overwrite_original");

// IPTC defaults to Latin-1 inside exiftool; these make it store (and declare)
// UTF-8 so descriptions and keywords in any script survive.
QStringList iptcUtf8Arguments()
{
    return {QStringLiteral("-charset"), QStringLiteral("iptc=UTF8"), QStringLiteral("-IPTC:CodedCharacterSet=UTF8")};
}

// The UTF-8 marker applies to every IPTC value of the file, so values stored
// before without it (Latin-1, IPTC's default) must be converted in the same
// write: exiftool copies the file's own IPTC onto itself, reading it as
// Latin-1, and stores it as UTF-8 with the new values. The tags being written
// are left out of the copy, or a list such as Keywords would gain the new
// values instead of being replaced by them.
QStringList iptcConversionArguments(const QStringList &writtenIptcTags)
{
    QStringList arguments = {QStringLiteral("-charset"), QStringLiteral("iptc=Latin"), QStringLiteral("-tagsFromFile"),
                             QStringLiteral("@"), QStringLiteral("-IPTC:all")};
    for (const QString &tag : writtenIptcTags)
        arguments.append(QStringLiteral("--") + tag);
    arguments.append(QStringLiteral("-IPTC:CodedCharacterSet=UTF8"));
    return arguments;
}

// Years exiftool can hold in a date tag: it reads a longer year as its first
// four digits (12345 becomes 1234) without a word, and year 0 is no date.
bool isWritableYear(int year)
{
    return year >= 1 && year <= 9999;
}

// A date tag's text whose year is outside 1-9999 ("12345:01:01", "0000:...").
bool hasUnwritableYear(const QString &tag, const QString &value)
{
    if (!tag.contains(QLatin1String("Date"), Qt::CaseInsensitive) || value.isEmpty())
        return false;
    static const QRegularExpression leadingYear(QStringLiteral("^\\s*([+-]?)(\\d+)"));
    const QRegularExpressionMatch match = leadingYear.match(value);
    if (!match.hasMatch())
        return false;
    return !match.captured(1).isEmpty() || match.captured(2).size() > 4 || !isWritableYear(match.captured(2).toInt());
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

// exiftool takes its arguments as C strings: a NUL would end the value there,
// and a lone surrogate has no UTF-8 form (it would be written as "?").
void requireStorableValue(const QString &tag, const QString &value)
{
    if (value.contains(QChar(0)))
        throw ExifToolError::executionFailed(
            QStringLiteral("The value for \"%1\" holds a NUL character, which cannot be written").arg(tag));
    if (!QStringView(value).isValidUtf16())
        throw ExifToolError::executionFailed(
            QStringLiteral("The value for \"%1\" is not valid Unicode text (a lone surrogate)").arg(tag));
}

// The fields a template or a batch may set: the catalogue its editor offers.
void requireCatalogueField(const QString &tag)
{
    for (const MetadataFieldCategory &category : MetadataFieldCategory::defaultCategories()) {
        for (const MetadataField &field : category.fields) {
            if (field.key == tag)
                return;
        }
    }
    throw ExifToolError::executionFailed(QStringLiteral("\"%1\" is not an editable field").arg(tag));
}

void requireWritableDate(const QString &tag, const QString &value)
{
    if (hasUnwritableYear(tag, value))
        throw ExifToolError::executionFailed(QStringLiteral("Date out of range (years 1 to 9999): ") + value);
}

// The field edits' own arguments: charset options when an IPTC tag gets a
// value (with the conversion of older IPTC text when `convertIptc`), the list
// separator, then one assignment per entry.
QStringList fieldArguments(const QMap<QString, QString> &fields, bool convertIptc)
{
    QStringList arguments;
    bool writesIptc = false;
    QStringList iptcTags;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        writesIptc = writesIptc || (ExifTagName::isIptc(it.key()) && !it.value().isEmpty());
        if (ExifTagName::isIptc(it.key()))
            iptcTags.append(it.key());
    }
    if (writesIptc)
        arguments += convertIptc ? iptcConversionArguments(iptcTags) : iptcUtf8Arguments();
    arguments += listSeparatorArguments();
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        arguments.append(assignment(it.key(), it.value()));
    return arguments;
}

// The shift of every EXIF date and of the file's modification time by
// `seconds`: the same "+=" or "-=" and "D H:M:S" text for both.
QStringList dateShiftArguments(qint64 seconds)
{
    // The magnitude of the most negative value does not exist in 64 bits.
    if (seconds == std::numeric_limits<qint64>::min())
        throw ExifToolError::executionFailed(QStringLiteral("Time offset out of range"));
    const QString shift = (seconds >= 0 ? QStringLiteral("+=") : QStringLiteral("-=")) +
                          ExifToolService::shiftText(seconds >= 0 ? seconds : -seconds);
    return {QStringLiteral("-AllDates") + shift, QStringLiteral("-FileModifyDate") + shift};
}

} // namespace

bool ExifToolService::needsIptcConversion(const QString &path)
{
    // Text that is valid UTF-8 already (plain ASCII, or UTF-8 written without
    // the marker) is read right once the marker is there; only text in a
    // single-byte set must be converted.
    return ExifReader::iptcText(path) == ExifReader::IptcText::legacy;
}

void ExifToolService::runWrite(const QString &executable, const QStringList &arguments)
{
    // The file as it was, to be put back when exiftool replaced it with
    // something other than what was asked.
    FileSnapshot snapshot(arguments.last());
    const ProcessResult result = run(executable, arguments);
    std::optional<QString> failure;
    if (result.status != 0)
        failure = ExifToolFailure::message(result);
    else
        failure = ExifToolWriteCheck::failure(result, arguments);
    if (!failure) {
        snapshot.discard();
        return;
    }
    if (snapshot.isValid() && !snapshot.restore())
        QV_LOG_ERROR(QStringLiteral("Could not put back the file exiftool changed; its former contents are at ") +
                         snapshot.snapshotPath(),
                     LogCategory::ExifTool);
    throw ExifToolError::executionFailed(*failure);
}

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
        ExifToolFailure::requireOpenable(path);
        requireStorableValue(QStringLiteral("IPTC:Caption-Abstract"), description);
        for (const QString &keyword : keywords)
            requireStorableValue(QStringLiteral("IPTC:Keywords"), keyword);
        QStringList arguments = {overwriteOriginal};
        arguments +=
            needsIptcConversion(path)
                ? iptcConversionArguments({QStringLiteral("IPTC:Caption-Abstract"), QStringLiteral("IPTC:Keywords")})
                : iptcUtf8Arguments();
        arguments.append(assignment(QStringLiteral("IPTC:Caption-Abstract"), description));
        for (const QString &keyword : keywords)
            arguments.append(assignment(QStringLiteral("IPTC:Keywords"), keyword));
        arguments.append(assignment(QStringLiteral("XMP:Description"), description));
        for (const QString &keyword : keywords)
            arguments.append(assignment(QStringLiteral("XMP:Subject"), keyword));
        arguments.append(ExifToolFailure::fileArgument(path));
        runWrite(executable, arguments);
    });
}

QFuture<void> ExifToolService::writeField(const QString &path, const QString &field, const QString &value)
{
    return m_executor.submit([this, path, field, value] {
        const QString executable = requireExecutable();
        ExifToolFailure::requireOpenable(path);
        try {
            requireAllowedTag(field);
            requireStorableValue(field, value);
            requireWritableDate(field, value);
            const bool convert = ExifTagName::isIptc(field) && !value.isEmpty() && needsIptcConversion(path);
            QStringList arguments = {overwriteOriginal};
            arguments += fieldArguments({{field, value}}, convert);
            arguments.append(ExifToolFailure::fileArgument(path));
            runWrite(executable, arguments);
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
        ExifToolFailure::requireOpenable(path);
        requireAllowedTag(field);
        runWrite(executable, {overwriteOriginal, assignment(field, {}), ExifToolFailure::fileArgument(path)});
    });
}

QFuture<void> ExifToolService::adjustDates(const QString &path, qint64 seconds)
{
    return m_executor.submit([this, path, seconds] { adjustDatesNow(path, seconds); });
}

void ExifToolService::adjustDatesNow(const QString &path, qint64 seconds)
{
    const QString executable = requireExecutable();
    ExifToolFailure::requireOpenable(path);
    QStringList arguments = {overwriteOriginal};
    arguments += dateShiftArguments(seconds);
    arguments.append(ExifToolFailure::fileArgument(path));
    runWrite(executable, arguments);
}

QFuture<void> ExifToolService::setDates(const QString &path, const QDateTime &date)
{
    return m_executor.submit([this, path, date] { setDatesNow(path, date); });
}

void ExifToolService::setDatesNow(const QString &path, const QDateTime &date)
{
    const QString executable = requireExecutable();
    ExifToolFailure::requireOpenable(path);
    if (!date.isValid())
        throw ExifToolError::executionFailed(QStringLiteral("Invalid date"));
    setDateTextNow(path, ExifDateText::format(date));
}

void ExifToolService::setDateTextNow(const QString &path, const QString &text)
{
    const QString executable = requireExecutable();
    ExifToolFailure::requireOpenable(path);
    if (hasUnwritableYear(QStringLiteral("AllDates"), text))
        throw ExifToolError::executionFailed(QStringLiteral("Date out of range (years 1 to 9999): ") + text);
    runWrite(executable, {overwriteOriginal, assignment(QStringLiteral("AllDates"), text),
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
    // The time of day is read as the text gives it, never through a local
    // date-time, which would move a time inside a daylight-saving gap.
    const QCalendar gregorian(QCalendar::System::Gregorian);
    QTime time(0, 0, 0);
    if (existing && existing->size() == 19 && existing->at(10) == u' ') {
        const QDate existingDay = QDate::fromString(existing->left(10), QStringLiteral("yyyy:MM:dd"), gregorian);
        const QTime existingTime = QTime::fromString(existing->mid(11), QStringLiteral("HH:mm:ss"));
        if (existingDay.isValid() && existingTime.isValid())
            time = existingTime;
    }
    if (!date.isValid())
        throw ExifToolError::executionFailed(QStringLiteral("Invalid date"));
    // Formed as text, not as a local QDateTime: a time of day that the new
    // day skips (02:30 on a spring-forward day) is no instant, but it is a
    // valid EXIF wall-clock time and the photo's own.
    const QDate day = date.toLocalTime().date();
    setDateTextNow(path, day.toString(QStringLiteral("yyyy:MM:dd"), gregorian) + u' ' +
                             time.toString(QStringLiteral("HH:mm:ss")));
}

QFuture<void> ExifToolService::writeFields(const QString &path, const QMap<QString, QString> &fields)
{
    return m_executor.submit([this, path, fields] { writeFieldsNow(path, fields); });
}

QStringList ExifToolService::checkedFieldArguments(const QString &path, const QMap<QString, QString> &fields)
{
    bool writesIptc = false;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        requireAllowedTag(it.key());
        requireStorableValue(it.key(), it.value());
        requireWritableDate(it.key(), it.value());
        writesIptc = writesIptc || (ExifTagName::isIptc(it.key()) && !it.value().isEmpty());
    }
    return fieldArguments(fields, writesIptc && needsIptcConversion(path));
}

void ExifToolService::writeFieldsNow(const QString &path, const QMap<QString, QString> &fields)
{
    const QString executable = requireExecutable();
    ExifToolFailure::requireOpenable(path);
    if (fields.isEmpty())
        return;
    QStringList arguments = {overwriteOriginal};
    arguments += checkedFieldArguments(path, fields);
    arguments.append(ExifToolFailure::fileArgument(path));
    runWrite(executable, arguments);
}

QFuture<void> ExifToolService::writeFieldsAndAdjustDates(const QString &path, const QMap<QString, QString> &fields,
                                                         qint64 seconds)
{
    return m_executor.submit([this, path, fields, seconds] {
        const QString executable = requireExecutable();
        ExifToolFailure::requireOpenable(path);
        // Both parts are checked before anything runs, and exiftool replaces
        // the file once with both changes in it, so a failure of either part
        // leaves the file as it was.
        QStringList arguments = {overwriteOriginal};
        arguments += checkedFieldArguments(path, fields);
        arguments += dateShiftArguments(seconds);
        arguments.append(ExifToolFailure::fileArgument(path));
        runWrite(executable, arguments);
    });
}

QFuture<void> ExifToolService::applyAdjustments(const QString &path, const MetadataAdjustmentSettings &settings)
{
    return m_executor.submit([this, path, settings] {
        if (!settings.enabled)
            return;
        // Keys come from stored settings, which anyone can edit: only the
        // catalogue's fields, checked before anything is written.
        for (auto it = settings.fieldEdits.constBegin(); it != settings.fieldEdits.constEnd(); ++it)
            requireCatalogueField(it.key());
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
