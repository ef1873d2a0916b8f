/*
 * Builds the three steps a ResizeRun hands to FileBatchRun and the naming rules they use. The base
 * class asks passesOver whether a file is skipped, encodingFor for its encode request, and process
 * to write the encoded bytes. With overwrite the bytes go through a hidden file renamed over the
 * destination; without it they go to the first collision name that can be created fresh.
 * destinationFor and collisionName are pure name rules and touch no file.
 */
#include "batch/ResizeRun.h"

#include "platform/FileTransfer.h"
#include "platform/imaging/FileImageEncoder.h"
#include "platform/imaging/ResizeSizeRule.h"
#include "utilities/Uuid.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString joined(const QString &folder, const QString &name)
{
    // A folder that already ends in a slash, such as "/", gets no second one.
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

void splitName(const QString &name, QString *base, QString *extension)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at index 0 or no dot keeps the whole name with no extension, so ".hidden" stays whole;
    // "a.b.jpg" splits into "a.b" and "jpg".
    if (dot <= 0) {
        *base = name;
        extension->clear();
        return;
    }
    *base = name.left(dot);
    *extension = name.mid(dot + 1);
}

// Writes `bytes` completely (flushed to disk) into a hidden file in the
// destination's folder and renames it over the destination in one step. On
// any failure the hidden file is removed and the destination is as it was.
std::optional<QString> replaceWithBytes(const QByteArray &bytes, const QString &destination)
{
    const QFileInfo info(destination);
    // The hidden file sits in the destination's own folder so the final rename stays within one
    // file system and replaces in one step.
    const QString temporary = info.absolutePath() + u'/' + QLatin1String(FileTransfer::temporaryPrefix) +
                              makeUuid().toString(QUuid::WithoutBraces);
    QFile file(temporary);
    // NewOnly refuses a file that already exists instead of truncating it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file.errorString();
    // A short write counts as a failure, and fsync after flush puts the bytes on disk before the
    // rename makes them visible.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        // A failed fsync goes around QFile, so errno is the fallback when QFile gives no text.
        const QString error = file.errorString().isEmpty() ? qt_error_string(errno) : file.errorString();
        file.close();
        QFile::remove(temporary);
        return error;
    }
    file.close();
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(destination).constData()) != 0) {
        // errno is saved before QFile::remove can change it.
        const int error = errno;
        QFile::remove(temporary);
        return qt_error_string(error);
    }
    return std::nullopt;
}

// Writes the encoded copy of a file: over the destination with overwrite,
// else under the first free collision name.
FileProcessingStatus writeCopy(const FileImageEncoder::Result &result, const QString &destination, bool overwrite)
{
    // An encoding error becomes the file's failed status and leaves the target folder untouched.
    if (const auto *error = std::get_if<FileImageEncoderError>(&result))
        return FileProcessingStatus::failed(error->localizedDescription());
    const QByteArray &bytes = std::get<FileImageEncoder::Encoded>(result).bytes;
    if (overwrite) {
        if (const std::optional<QString> error = replaceWithBytes(bytes, destination))
            return FileProcessingStatus::failed(*error);
        return FileProcessingStatus::completed();
    }
    // Attempt 0 is the destination itself and each later attempt tries name_resizedN; the loop
    // ends only on a completed write or on a failure other than a taken name.
    for (int attempt = 0;; ++attempt) {
        const QString candidate = ResizeRun::collisionName(destination, attempt);
        // A name seen to exist is passed over without writing; one taken between this check and
        // the write comes back through nameTaken and also moves on to the next attempt.
        if (FileTransfer::exists(candidate))
            continue;
        bool nameTaken = false;
        const std::optional<QString> error = FileImageEncoder::writeNewFile(bytes, candidate, &nameTaken);
        if (!error)
            return FileProcessingStatus::completed();
        if (!nameTaken)
            return FileProcessingStatus::failed(*error);
    }
}

// The steps own copies of what they use: the worker may outlive this object's
// own members while the run is destroyed.
FileBatchRun::Steps resizeSteps(const QList<FileItem> &files, const ResizeRun::Settings &settings,
                                const QString &targetFolder, bool overwrite)
{
    FileBatchRun::Steps steps;
    steps.passesOver = [files, settings](qsizetype index) {
        // A RAW file is passed over only while excludeRawFiles is set.
        return settings.excludeRawFiles && files.at(index).fileType == FileType::raw;
    };
    steps.encodingFor = [files, settings](qsizetype index) -> std::optional<FileImageEncoder::Request> {
        const FileItem &file = files.at(index);
        const std::optional<qint64> maxEdge = settings.maxEdge;
        return FileImageEncoder::Request{file.path, FileImageEncoder::outputFormatFor(settings.format, file.path),
                                         settings.quality,
                                         [maxEdge](const QSize &size) { return resizeTargetSize(size, maxEdge); }};
    };
    steps.process = [files, settings, targetFolder, overwrite](qsizetype index,
                                                               const FileBatchRun::Encoding &encoding) {
        // The destination is worked out at write time, so collisions are judged against the folder
        // as it is then.
        const QString destination = ResizeRun::destinationFor(files.at(index), targetFolder, settings.format);
        return writeCopy(encoding.result(), destination, overwrite);
    };
    return steps;
}

} // namespace

ResizeRun::ResizeRun(QList<FileItem> files, Settings settings, QString targetFolder, bool overwrite, QObject *parent)
    : FileBatchRun(files, resizeSteps(files, settings, targetFolder, overwrite), parent)
{
}

QString ResizeRun::destinationFor(const FileItem &file, const QString &folder, ImageFormat format)
{
    const FileImageEncoder::OutputFormat output = FileImageEncoder::outputFormatFor(format, file.path);
    // Only the original format may keep the file's own name, and only when the encoder keeps the
    // source's encoding; otherwise the base name takes the output format's extension, so
    // "IMG_1.CR2" becomes "IMG_1." plus that extension.
    if (format == ImageFormat::original && FileImageEncoder::keepsSourceExtension(output, file.path))
        return joined(folder, file.name);
    QString base;
    QString extension;
    splitName(file.name, &base, &extension);
    return joined(folder, base + u'.' + FileImageEncoder::extensionFor(output));
}

QString ResizeRun::collisionName(const QString &destination, int attempt)
{
    // Attempt 0 or below returns the destination unchanged.
    if (attempt <= 0)
        return destination;
    const QFileInfo info(destination);
    QString base;
    QString extension;
    splitName(info.fileName(), &base, &extension);
    // "/out/a.jpg" with attempt 2 gives "/out/a_resized2.jpg"; a name without an extension gets no
    // trailing dot.
    QString name = base + QStringLiteral("_resized") + QString::number(attempt);
    if (!extension.isEmpty())
        name += u'.' + extension;
    return joined(info.path(), name);
}
