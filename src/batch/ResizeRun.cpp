#include "batch/ResizeRun.h"

#include "platform/FileTransfer.h"
#include "platform/ImageLoader.h"
#include "platform/imaging/FileImageEncoder.h"
#include "platform/imaging/ResizeSizeRule.h"
#include "utilities/Uuid.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

void splitName(const QString &name, QString *base, QString *extension)
{
    const qsizetype dot = name.lastIndexOf(u'.');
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
    const QString temporary = info.absolutePath() + u'/' + QLatin1String(FileTransfer::temporaryPrefix) +
                              makeUuid().toString(QUuid::WithoutBraces);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        const QString error = file.errorString().isEmpty() ? qt_error_string(errno) : file.errorString();
        file.close();
        QFile::remove(temporary);
        return error;
    }
    file.close();
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(destination).constData()) != 0) {
        const int error = errno;
        QFile::remove(temporary);
        return qt_error_string(error);
    }
    return std::nullopt;
}

} // namespace

struct ResizeRun::Shared
{
    std::atomic<bool> cancelled{false};
    QThreadPool encoders;
};

ResizeRun::ResizeRun(QList<FileItem> files, Settings settings, QString targetFolder, bool overwrite, QObject *parent)
    : QObject(parent), m_files(std::move(files)), m_settings(settings), m_targetFolder(std::move(targetFolder)),
      m_overwrite(overwrite), m_shared(std::make_shared<Shared>())
{
    m_fileThread.setMaxThreadCount(1);
    m_shared->encoders.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

ResizeRun::~ResizeRun()
{
    m_shared->cancelled = true;
    m_fileThread.waitForDone();
    m_shared->encoders.waitForDone();
}

QString ResizeRun::destinationFor(const FileItem &file, const QString &folder, ImageFormat format)
{
    const FileImageEncoder::OutputFormat output = FileImageEncoder::outputFormatFor(format, file.path);
    if (format == ImageFormat::original && FileImageEncoder::keepsSourceExtension(output, file.path))
        return joined(folder, file.name);
    QString base;
    QString extension;
    splitName(file.name, &base, &extension);
    return joined(folder, base + u'.' + FileImageEncoder::extensionFor(output));
}

QString ResizeRun::collisionName(const QString &destination, int attempt)
{
    if (attempt <= 0)
        return destination;
    const QFileInfo info(destination);
    QString base;
    QString extension;
    splitName(info.fileName(), &base, &extension);
    QString name = base + QStringLiteral("_resized") + QString::number(attempt);
    if (!extension.isEmpty())
        name += u'.' + extension;
    return joined(info.path(), name);
}

void ResizeRun::start()
{
    if (m_started)
        return;
    m_started = true;
    m_running = true;
    m_processedCount = 0;
    m_failedCount = 0;
    for (const FileItem &file : m_files) {
        const bool skip = m_settings.excludeRawFiles && file.fileType == FileType::raw;
        m_statuses.insert(file.id, skip ? FileProcessingStatus::skipped() : FileProcessingStatus::pending());
    }
    Q_EMIT progressChanged();
    QtConcurrent::run(&m_fileThread, [this] { work(); });
}

void ResizeRun::stop()
{
    m_shared->cancelled = true;
    if (m_running) {
        m_running = false;
        Q_EMIT progressChanged();
    }
}

void ResizeRun::post(std::function<void(ResizeRun *)> change)
{
    QMetaObject::invokeMethod(
        this, [this, change = std::move(change)] { change(this); }, Qt::QueuedConnection);
}

void ResizeRun::work()
{
    using Encoding = QFuture<FileImageEncoder::Result>;
    struct Ahead
    {
        qsizetype index;
        qint64 pixels;
        Encoding future;
    };
    std::deque<Ahead> ahead;
    qint64 pixelsInFlight = 0;
    qsizetype nextToEncode = 0;
    const std::shared_ptr<Shared> shared = m_shared;
    const Settings settings = m_settings;

    auto isSkipped = [&](const FileItem &file) { return settings.excludeRawFiles && file.fileType == FileType::raw; };
    auto fillAhead = [&](qsizetype current) {
        const int width = shared->encoders.maxThreadCount() + 1;
        nextToEncode = std::max(nextToEncode, current);
        while (nextToEncode < m_files.size() && qsizetype(ahead.size()) < width) {
            const FileItem &file = m_files.at(nextToEncode);
            if (isSkipped(file)) {
                ++nextToEncode;
                continue;
            }
            const std::optional<ImageProperties> properties = ImageLoader::readProperties(file.path);
            const qint64 pixels =
                properties ? qint64(properties->pixelSize.width()) * properties->pixelSize.height() : 0;
            if (!ahead.empty() && pixelsInFlight + pixels > kPixelBudget)
                break;
            const std::optional<qint64> maxEdge = settings.maxEdge;
            FileImageEncoder::Request request{file.path, FileImageEncoder::outputFormatFor(settings.format, file.path),
                                              settings.quality,
                                              [maxEdge](const QSize &size) { return resizeTargetSize(size, maxEdge); }};
            ahead.push_back({nextToEncode, pixels, QtConcurrent::run(&shared->encoders, [request] {
                                 return FileImageEncoder::encode(request);
                             })});
            pixelsInFlight += pixels;
            ++nextToEncode;
        }
    };

    for (qsizetype index = 0; index < m_files.size(); ++index) {
        if (shared->cancelled)
            break;
        if (m_beforeFile)
            m_beforeFile(index);
        const FileItem &file = m_files.at(index);
        const QUuid id = file.id;
        if (isSkipped(file)) {
            post([id](ResizeRun *run) {
                run->m_statuses.insert(id, FileProcessingStatus::skipped());
                ++run->m_processedCount;
                Q_EMIT run->statusChanged(id);
                Q_EMIT run->progressChanged();
            });
            continue;
        }
        const QString name = file.name;
        post([id, name](ResizeRun *run) {
            run->m_statuses.insert(id, FileProcessingStatus::processing());
            run->m_currentFile = name;
            Q_EMIT run->statusChanged(id);
            Q_EMIT run->progressChanged();
        });
        fillAhead(index);
        Encoding encoding;
        if (!ahead.empty() && ahead.front().index == index) {
            encoding = ahead.front().future;
            pixelsInFlight -= ahead.front().pixels;
            ahead.pop_front();
        }

        const FileProcessingStatus outcome = [&]() -> FileProcessingStatus {
            const FileImageEncoder::Result result =
                encoding.isValid()
                    ? encoding.result()
                    : FileImageEncoder::encode(
                          {file.path, FileImageEncoder::outputFormatFor(settings.format, file.path), settings.quality,
                           [&](const QSize &size) { return resizeTargetSize(size, settings.maxEdge); }});
            if (const auto *error = std::get_if<FileImageEncoderError>(&result))
                return FileProcessingStatus::failed(error->localizedDescription());
            const QByteArray &bytes = std::get<FileImageEncoder::Encoded>(result).bytes;
            const QString destination = destinationFor(file, m_targetFolder, settings.format);
            if (m_overwrite) {
                if (const std::optional<QString> error = replaceWithBytes(bytes, destination))
                    return FileProcessingStatus::failed(*error);
                return FileProcessingStatus::completed();
            }
            for (int attempt = 0;; ++attempt) {
                const QString candidate = collisionName(destination, attempt);
                if (FileTransfer::exists(candidate))
                    continue;
                bool nameTaken = false;
                const std::optional<QString> error = FileImageEncoder::writeNewFile(bytes, candidate, &nameTaken);
                if (!error)
                    return FileProcessingStatus::completed();
                if (!nameTaken)
                    return FileProcessingStatus::failed(*error);
            }
        }();

        post([id, outcome](ResizeRun *run) {
            run->m_statuses.insert(id, outcome);
            if (outcome.state == FileProcessingStatus::State::failed)
                ++run->m_failedCount;
            else
                ++run->m_processedCount;
            Q_EMIT run->statusChanged(id);
            Q_EMIT run->progressChanged();
        });
    }
    for (Ahead &pending : ahead)
        pending.future.cancel();

    post([](ResizeRun *run) {
        run->m_currentFile.clear();
        run->m_running = false;
        run->m_finished = true;
        Q_EMIT run->progressChanged();
        Q_EMIT run->finished();
        if (run->m_autoDelete)
            run->deleteLater();
    });
}
