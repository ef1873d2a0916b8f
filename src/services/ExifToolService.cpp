/*
 * Locates exiftool and runs its read commands for ExifToolService. Each public operation submits a
 * lambda to m_executor, so locate, run and m_session are used only on the worker thread, one call
 * at a time. locate tries the search's candidates in order, then its PATH search, and caches the
 * first executable found; requireExecutable turns a miss into notFound. run sends each command
 * either to the kept ExifToolSession or to a process of its own. firstObject and valueText reduce
 * exiftool's JSON reply to an object or to a map of texts.
 */
#include "services/ExifToolService.h"

#include "platform/RegularFile.h"
#include "services/ExifToolArgFile.h"
#include "services/ExifToolFailure.h"
#include "services/ExifToolSession.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cmath>

namespace {

// An empty path (a PATH search that found nothing) is no match, whatever QFileInfo would make of
// it.
bool isExecutableFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// The first object of exiftool's JSON array, or absent when the output is not
// an array of objects with at least one.
std::optional<QJsonObject> firstObject(const std::optional<QString> &output)
{
    if (!output)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(output->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    if (array.isEmpty())
        return std::nullopt;
    // The whole array is checked: one element that is not an object rejects the output, even when
    // the first one is an object.
    for (const QJsonValue &value : array) {
        if (!value.isObject())
            return std::nullopt;
    }
    return array.first().toObject();
}

// The 2^53 bound keeps the qint64 cast exact, so 200.0 gives "200". NaN, infinities and fractions
// take the shortest round-trip form, so 2.8 stays "2.8".
QString numberText(double value)
{
    // Whole numbers (exiftool's ISO, counts, years) without a fraction.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 9007199254740992.0)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Arrays become their elements' texts joined with ", " (["a","b"] gives "a, b"), nested arrays
// included. Booleans become "1" or "0", objects compact JSON, and null an empty text.
QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Array: {
        QStringList parts;
        for (const QJsonValue &element : value.toArray())
            parts.append(valueText(element));
        return parts.join(QLatin1String(", "));
    }
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

} // namespace

ExifToolSearch ExifToolSearch::standard()
{
    ExifToolSearch search;
    // applicationDirPath needs an application object, so without one that candidate is left out
    // and the search starts at the install prefix.
    if (QCoreApplication::instance())
        search.candidates.append(QCoreApplication::applicationDirPath() + QLatin1String("/ExifTool/exiftool"));
    search.candidates.append(QStringLiteral(QUORVELA_INSTALL_PREFIX "/share/quorvela/ExifTool/exiftool"));
    search.candidates.append(QStringLiteral("/usr/local/bin/exiftool"));
    search.candidates.append(QStringLiteral("/usr/bin/exiftool"));
    search.searchPath = [] { return QStandardPaths::findExecutable(QStringLiteral("exiftool")); };
    return search;
}

ExifToolService::ExifToolService(ExifToolSearch search, ProcessMode mode)
    : m_search(std::move(search)), m_processMode(mode)
{
}

// The reset is queued behind every pending call, and waitForIdle blocks until it has run, so the
// session is never destroyed while a submitted command still uses it.
ExifToolService::~ExifToolService()
{
    // The kept exiftool belongs to the worker: it is stopped there, after
    // every call submitted before.
    m_executor.submit([this] { m_session.reset(); });
    m_executor.waitForIdle();
}

const QStringList &ExifToolService::editableFields()
{
    static const QStringList fields = {
        QStringLiteral("IPTC:Caption-Abstract"),
        QStringLiteral("IPTC:ObjectName"),
        QStringLiteral("IPTC:Keywords"),
        QStringLiteral("IPTC:By-line"),
        QStringLiteral("IPTC:CopyrightNotice"),
        QStringLiteral("IPTC:City"),
        QStringLiteral("IPTC:Province-State"),
        QStringLiteral("IPTC:Country-PrimaryLocationName"),
        QStringLiteral("XMP:Title"),
        QStringLiteral("XMP:Description"),
        QStringLiteral("XMP:Subject"),
        QStringLiteral("XMP:Creator"),
        QStringLiteral("XMP:Rights"),
        QStringLiteral("EXIF:DateTimeOriginal"),
        QStringLiteral("EXIF:CreateDate"),
        QStringLiteral("EXIF:Artist"),
        QStringLiteral("EXIF:Copyright"),
        QStringLiteral("EXIF:ImageDescription"),
        QStringLiteral("EXIF:UserComment"),
    };
    return fields;
}

QString ExifToolService::installHint()
{
    return QStringLiteral("Install via: sudo apt install libimage-exiftool-perl");
}

QFuture<std::optional<QString>> ExifToolService::findExifTool()
{
    return m_executor.submit([this] { return locate(); });
}

std::optional<QString> ExifToolService::locate()
{
    // Only a found path is cached; a miss leaves m_exifToolPath empty, so a later call searches
    // again (for example after exiftool is installed).
    if (m_exifToolPath)
        return m_exifToolPath;
    for (const QString &candidate : std::as_const(m_search.candidates)) {
        if (isExecutableFile(candidate)) {
            m_exifToolPath = QFileInfo(candidate).absoluteFilePath();
            return m_exifToolPath;
        }
    }
    if (m_search.searchPath) {
        // The search result is trimmed and then checked like a candidate, and it is kept as an
        // absolute path.
        const QString found = m_search.searchPath().trimmed();
        if (isExecutableFile(found)) {
            m_exifToolPath = QFileInfo(found).absoluteFilePath();
            return m_exifToolPath;
        }
    }
    return std::nullopt;
}

QString ExifToolService::requireExecutable()
{
    const std::optional<QString> path = locate();
    if (!path)
        throw ExifToolError::notFound();
    return *path;
}

ProcessResult ExifToolService::run(const QString &executable, const QStringList &arguments)
{
    // Read once per run from the atomic, since setRunTimeout may be called from another thread.
    const int timeoutMs = m_runTimeoutMs.load();
    if (m_processMode == ProcessMode::perCommand || !ExifToolArgFile::keepsArguments(arguments)) {
        // An argument vector holds at most 128 KiB in one argument (a long
        // description would not even start); an argument file has no such
        // bound, so a process of its own reads one from its standard input.
        if (const std::optional<QByteArray> file = ExifToolArgFile::contents(arguments))
            return runProcess(executable, {QStringLiteral("-@"), QStringLiteral("-")}, timeoutMs, *file);
        return runProcess(executable, arguments, timeoutMs);
    }
    // A session for another executable, or one that is no longer usable, is dropped and a new one
    // is started, so a dead or killed exiftool costs only the command that found it out.
    if (m_session && (m_session->executable() != executable || !m_session->isUsable()))
        m_session.reset();
    if (!m_session)
        m_session = std::make_unique<ExifToolSession>(executable);
    // A session that failed its command is found unusable by the next run,
    // which starts anew.
    return m_session->run(arguments, timeoutMs);
}

QFuture<QJsonObject> ExifToolService::readMetadata(const QString &path)
{
    return m_executor.submit([this, path] {
        const QString executable = requireExecutable();
        ExifToolFailure::requireOpenable(path);
        // "-G" prefixes every key with its group (for example "EXIF:Make"), and the file is the
        // last argument.
        const ProcessResult result =
            run(executable, {QStringLiteral("-json"), QStringLiteral("-G"), ExifToolFailure::fileArgument(path)});
        if (result.status != 0)
            throw ExifToolError::executionFailed(ExifToolFailure::message(result));
        const std::optional<QJsonObject> object = firstObject(result.output);
        if (!object)
            throw ExifToolError::invalidOutput();
        return *object;
    });
}

QFuture<QMap<QString, QString>> ExifToolService::readMetadataFields(const QString &path)
{
    return m_executor.submit([this, path] { return readFieldsNow(path); });
}

// Unlike readMetadata, only a missing exiftool throws. A refused path, a non-zero status or output
// that cannot be parsed each give an empty map. Each editable field is asked for as "-Group:Tag",
// so the reply holds only the fields the file has.
QMap<QString, QString> ExifToolService::readFieldsNow(const QString &path)
{
    const QString executable = requireExecutable();
    if (RegularFile::refusal(path))
        return {};
    QStringList arguments = {QStringLiteral("-json"), QStringLiteral("-G")};
    for (const QString &field : editableFields())
        arguments.append(QLatin1Char('-') + field);
    arguments.append(ExifToolFailure::fileArgument(path));
    const ProcessResult result = run(executable, arguments);
    if (result.status != 0)
        return {};
    const std::optional<QJsonObject> object = firstObject(result.output);
    if (!object)
        return {};
    QMap<QString, QString> fields;
    for (auto it = object->constBegin(); it != object->constEnd(); ++it) {
        // SourceFile is exiftool's echo of the path, not one of the asked-for tags.
        if (it.key() != QLatin1String("SourceFile"))
            fields.insert(it.key(), valueText(it.value()));
    }
    return fields;
}
