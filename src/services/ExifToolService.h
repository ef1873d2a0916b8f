#pragma once

#include "models/MetadataAdjustmentSettings.h"
#include "services/ExifToolError.h"
#include "services/ExifToolProcess.h"
#include "utilities/SerialExecutor.h"

#include <QDateTime>
#include <QFuture>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ExifToolSession;

// Where ExifToolService looks for the exiftool executable: the candidates in
// order (the first existing executable file wins), then a search of PATH.
// Tests inject their own.
struct ExifToolSearch
{
    QStringList candidates;
    std::function<QString()> searchPath; // empty text: nothing found

    // "ExifTool/exiftool" beside the application's executable, then
    // <prefix>/share/quorvela/ExifTool/exiftool, /usr/local/bin/exiftool,
    // /usr/bin/exiftool, then PATH (QStandardPaths::findExecutable).
    static ExifToolSearch standard();
};

// The application's only bridge to the external exiftool program, which reads
// and writes EXIF, IPTC and XMP tags. A serialised service: calls run one at a
// time, in order, on the service's own worker thread, and every exiftool run
// is synchronous inside its call, so an instance is busy for the whole run.
// Two instances exist (the application's and MetadataService's); they are
// independent and may run exiftool at the same time.
//
// Every operation first locates the executable (failing with notFound when
// there is none) and reports failures as ExifToolError through its future.
// Runs use an argument vector, never a shell; the file is always the last
// argument and always an absolute path, so a file name that starts with "-"
// cannot be taken for an option. Writes replace the file in place
// ("-overwrite_original"); exiftool writes to a temporary file and renames it
// over the original. A write counts as done only when exiftool wrote every
// value asked for (see ExifToolWriteCheck); otherwise it fails with exiftool's
// own words and the file is put back byte for byte (see FileSnapshot).
// Tag names in exiftool's modifier forms ("Title-", "all", "XMP:all") or
// that it reads as options or file actions (see ExifTagName), values holding
// a NUL or a lone surrogate (exiftool would store them cut or as "?"), and
// dates outside the years 1 to 9999 are refused before anything runs. So is
// a path that may not be opened (a pipe, a name that is not valid UTF-8: see
// RegularFile::refusal). A file's creation (birth) time cannot be set on
// Linux, so the "keep the creation date" step of the writes is a no-op here.
//
// Each operation's runs are commands to one exiftool the instance keeps
// running (see ExifToolSession), started by the first run, so a batch of
// files does not pay exiftool's start for every file; each command is still
// one file's, with its own output, error text and status. A command with an
// argument exiftool's argument-file reading would change (a line break,
// leading white space, a space after "=": see ExifToolArgFile) runs as an
// exiftool process of its own instead, as does every command of an instance
// made with ProcessMode::perCommand. Such a process reads its arguments from
// an argument file on its standard input, lines the file cannot give back
// written as C strings (ExifToolArgFile::contents), so no argument is bound by
// the system's limit on one argument (128 KiB); only a command whose argument
// no line of the file gives back takes them as its argument vector. A
// command past the time bound kills the kept exiftool and fails; so does one
// during which it went away. The next run starts a new one, as it does after
// the process was killed between runs or the environment changed. Destroying the instance asks exiftool to
// quit and waits for it.
class ExifToolService
{
public:
    enum class ProcessMode
    {
        persistent, // one kept exiftool for the commands it can take
        perCommand  // an exiftool process for every command
    };

    explicit ExifToolService(ExifToolSearch search = ExifToolSearch::standard(),
                             ProcessMode mode = ProcessMode::persistent);
    ~ExifToolService();

    ExifToolService(const ExifToolService &) = delete;
    ExifToolService &operator=(const ExifToolService &) = delete;

    // The executable's path, or absent. A found path is kept for the life of
    // the instance; while none is found every call searches again.
    QFuture<std::optional<QString>> findExifTool();

    // --- Reading ---
    // Every tag of the file as exiftool reports it with "-json -G" ("Group:Tag"
    // keys, string, number or array values), "SourceFile" included.
    // Fails with notFound, executionFailed or invalidOutput.
    QFuture<QJsonObject> readMetadata(const QString &path);
    // The editableFields() the file has, as text (lists joined with ", ",
    // numbers in decimal). Fails only with notFound; any other failure gives
    // an empty map.
    QFuture<QMap<QString, QString>> readMetadataFields(const QString &path);

    // --- Writing ---
    // The AI description into IPTC:Caption-Abstract and XMP:Description, the
    // keywords into IPTC:Keywords and XMP:Subject (IPTC as UTF-8).
    QFuture<void> writeAIMetadata(const QString &path, const QString &description, const QStringList &keywords);
    // One tag; a failure is also logged. List tags typed as "a, b" become two values.
    QFuture<void> writeField(const QString &path, const QString &field, const QString &value);
    QFuture<void> deleteField(const QString &path, const QString &field);
    // Shifts all EXIF dates and the file's modification time by `seconds`.
    QFuture<void> adjustDates(const QString &path, qint64 seconds);
    // Sets all EXIF dates and the file's modification time.
    QFuture<void> setDates(const QString &path, const QDateTime &date);
    // Sets the calendar day of `date`, keeping the photo's time of day
    // (EXIF:DateTimeOriginal, else EXIF:CreateDate, else midnight). EXIF
    // times are wall-clock times: a time the new day skips (a daylight-saving
    // gap) is written as it stands.
    QFuture<void> setDateOnly(const QString &path, const QDateTime &date);
    // Several tags in one run; an empty text clears its tag. Nothing runs for
    // an empty map (but notFound is still reported).
    QFuture<void> writeFields(const QString &path, const QMap<QString, QString> &fields);
    // The field edits and the shift of adjustDates in one run, so the file is
    // rewritten once; checked like the two operations, and a failure of
    // either part leaves the file as it was.
    QFuture<void> writeFieldsAndAdjustDates(const QString &path, const QMap<QString, QString> &fields, qint64 seconds);
    // The field edits, then only the first date operation that applies:
    // specific date-time, else date only, else a non-zero time shift. The
    // edits' keys must be fields of MetadataFieldCategory's catalogue (they
    // come from stored templates): any other key fails the call before
    // anything is written.
    QFuture<void> applyAdjustments(const QString &path, const MetadataAdjustmentSettings &settings);

    // The 19 tags readMetadataFields asks for, in order.
    static const QStringList &editableFields();
    // What to tell a user who has no exiftool.
    static QString installHint();
    // "D H:M:S" for a non-negative number of seconds (no leading zeros).
    static QString shiftText(qint64 seconds);

    // Bounds every run (kExifToolRunTimeoutMs by default); for tests.
    void setRunTimeout(int milliseconds) { m_runTimeoutMs = milliseconds; }

private:
    // Bodies of the operations; they run in the service's turn.
    std::optional<QString> locate();
    QString requireExecutable();
    ProcessResult run(const QString &executable, const QStringList &arguments);
    // Runs a write (the file is the last argument) and fails it, leaving the
    // file as it was, when exiftool did not write everything it was asked to.
    void runWrite(const QString &executable, const QStringList &arguments);
    // Whether the file holds IPTC text in a single-byte set (no UTF-8 marker,
    // bytes that are not UTF-8), which a write adding the marker must convert.
    static bool needsIptcConversion(const QString &path);
    QMap<QString, QString> readFieldsNow(const QString &path);
    // The checked field-edit arguments (charset, separator, assignments).
    static QStringList checkedFieldArguments(const QString &path, const QMap<QString, QString> &fields);
    void writeFieldsNow(const QString &path, const QMap<QString, QString> &fields);
    void adjustDatesNow(const QString &path, qint64 seconds);
    void setDatesNow(const QString &path, const QDateTime &date);
    // Writes `text` ("yyyy:MM:dd HH:mm:ss", a wall-clock time) to all dates.
    void setDateTextNow(const QString &path, const QString &text);
    void setDateOnlyNow(const QString &path, const QDateTime &date);

    ExifToolSearch m_search;
    const ProcessMode m_processMode;
    std::optional<QString> m_exifToolPath;
    // Made, used and destroyed only on the worker.
    std::unique_ptr<ExifToolSession> m_session;
    std::atomic<int> m_runTimeoutMs{kExifToolRunTimeoutMs};
    SerialExecutor m_executor{QStringLiteral("ExifToolService")};
};
