#include "services/MarkdownService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemErrorText(const QString &path, int errnum)
{
    return QStringLiteral("“%1” could not be written: %2")
        .arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(std::strerror(errnum)));
}

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t result = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (result < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += result;
    }
    return true;
}
} // namespace

MarkdownService::MarkdownService() = default;

QString MarkdownService::sideFilePath(const QString &folder)
{
    return QDir(folder).filePath(sideFileName);
}

QString MarkdownService::folderOf(const QString &imagePath)
{
    const qsizetype slash = imagePath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : imagePath.left(slash);
}

MarkdownResult<std::optional<FolderMetadata>> MarkdownService::loadFolderMetadataNow(const QString &folder)
{
    const QString path = sideFilePath(folder);
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("“%1” could not be read: %2").arg(path, file.errorString())};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, QStringLiteral("“%1” could not be read: %2").arg(path, file.errorString())};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {std::nullopt, QStringLiteral("“%1” is not valid UTF-8 text.").arg(path)};
    return {parseMarkdown(text, folder), std::nullopt};
}

std::optional<QString> MarkdownService::writeMarkdown(const QString &text, const QString &path)
{
    const QFileInfo target(path);
    const QString temporary = target.dir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".tmp"));
    const QByteArray temporaryName = QFile::encodeName(temporary);
    // Keep the permissions the user gave the side file.
    mode_t mode = 0666;
    struct stat existing = {};
    const bool replacing = ::stat(QFile::encodeName(path).constData(), &existing) == 0;
    const int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        return systemErrorText(path, errno);
    if (replacing)
        ::fchmod(fd, existing.st_mode & 07777);
    const bool written = writeAll(fd, text.toUtf8()) && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temporaryName.constData());
        return systemErrorText(path, writeError);
    }
    // One rename replaces the old file: a reader never finds the folder
    // without its side file, and a failure leaves the old one in place.
    if (::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0) {
        const int renameError = errno;
        ::unlink(temporaryName.constData());
        return systemErrorText(path, renameError);
    }
    return std::nullopt;
}

MarkdownResult<bool> MarkdownService::saveAnalysisNow(const QString &imagePath,
                                                      const std::optional<AnalysisResult> &analysis,
                                                      const std::optional<FileMetadata> &exif, const FileItem &item)
{
    const QString folder = folderOf(imagePath);
    const auto loaded = loadFolderMetadataNow(folder);
    if (!loaded.ok())
        return {false, loaded.error};
    FolderMetadata metadata = loaded.value.value_or(FolderMetadata{});
    ImageEntry entry;
    entry.analysis = analysis;
    entry.exifMetadata = exif;
    entry.fileInfo = FileInfo{
        imagePath.section(QLatin1Char('/'), -1), item.size,
        item.modificationDate.isValid() ? std::optional<QDateTime>(item.modificationDate) : std::nullopt, std::nullopt};
    metadata.imageEntries.insert(imagePath, entry);
    metadata.lastUpdated = QDateTime::currentDateTime();
    if (const auto error = writeMarkdown(generateMarkdown(metadata), sideFilePath(folder)))
        return {false, error};
    return {true, std::nullopt};
}

std::optional<AnalysisResult> MarkdownService::storedAnalysis(const FolderMetadata &metadata, const QString &imagePath)
{
    const auto entry = metadata.imageEntries.constFind(imagePath);
    return entry == metadata.imageEntries.cend() ? std::nullopt : entry->analysis;
}

QFuture<MarkdownResult<std::optional<FolderMetadata>>> MarkdownService::loadFolderMetadata(const QString &folder)
{
    return m_executor.submit([folder] { return loadFolderMetadataNow(folder); });
}

QFuture<MarkdownResult<bool>> MarkdownService::saveAnalysis(const QString &imagePath,
                                                            const std::optional<AnalysisResult> &analysis,
                                                            const std::optional<FileMetadata> &exif,
                                                            const FileItem &item)
{
    return m_executor.submit([=] { return saveAnalysisNow(imagePath, analysis, exif, item); });
}

QFuture<bool> MarkdownService::hasAnalysis(const QString &imagePath)
{
    return m_executor.submit([imagePath] {
        const auto loaded = loadFolderMetadataNow(folderOf(imagePath));
        return loaded.ok() && loaded.value && storedAnalysis(*loaded.value, imagePath).has_value();
    });
}

QFuture<MarkdownResult<std::optional<AnalysisResult>>> MarkdownService::getAnalysis(const QString &imagePath)
{
    return m_executor.submit([imagePath]() -> MarkdownResult<std::optional<AnalysisResult>> {
        const auto loaded = loadFolderMetadataNow(folderOf(imagePath));
        if (!loaded.ok())
            return {std::nullopt, loaded.error};
        return {loaded.value ? storedAnalysis(*loaded.value, imagePath) : std::nullopt, std::nullopt};
    });
}
