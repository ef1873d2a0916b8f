#include "services/MarkdownService.h"

#include "platform/FileNames.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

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

// The side file's bytes; none when there is no side file.
MarkdownResult<std::optional<QByteArray>> readSideFile(const QString &path)
{
    // A pipe named "index.md" would hold the open (and the service's queue) forever.
    if (const std::optional<QString> refused = RegularFile::refusal(path))
        return {std::nullopt, *refused};
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("“%1” could not be read: %2").arg(path, file.errorString())};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, QStringLiteral("“%1” could not be read: %2").arg(path, file.errorString())};
    return {std::move(bytes), std::nullopt};
}

// The side file's text; empty when there is no side file.
MarkdownResult<QString> decodeSideFile(const std::optional<QByteArray> &bytes, const QString &path)
{
    if (!bytes)
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return {QString(), QStringLiteral("“%1” is not valid UTF-8 text.").arg(path)};
    return {std::move(text), std::nullopt};
}

// The facts of an image that its section shows, as a file item made afresh
// from its path would hold them (links followed; a folder has no size).
struct ImageFacts
{
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedMs = 0;
};

ImageFacts imageFacts(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {true, S_ISDIR(status.st_mode) ? 0 : qint64(status.st_size),
            FileTime::fromTimespec(status.st_mtim.tv_sec, status.st_mtim.tv_nsec).toMSecsSinceEpoch()};
}

FileItem itemWith(const ImageFacts &facts)
{
    FileItem item;
    if (facts.exists) {
        item.size = facts.size;
        item.modificationDate = FileTime::fromMSecsSinceEpoch(facts.modifiedMs);
    }
    return item;
}

// Side files whose last write a service remembers at most.
constexpr qsizetype kRememberedSideFiles = 4;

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
// The entry a save writes for one image: the answer, its facts and the file's
// name, size and modification time as they are now.
ImageEntry imageEntry(const QString &imagePath, const std::optional<AnalysisResult> &analysis,
                      const std::optional<FileMetadata> &exif, const FileItem &item)
{
    ImageEntry entry;
    entry.analysis = analysis;
    entry.exifMetadata = exif;
    entry.fileInfo = FileInfo{
        imagePath.section(QLatin1Char('/'), -1), item.size,
        item.modificationDate.isValid() ? std::optional<QDateTime>(item.modificationDate) : std::nullopt, std::nullopt};
    return entry;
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
    const auto read = readSideFile(path);
    if (!read.ok() || !read.value)
        return {std::nullopt, read.error};
    const auto text = decodeSideFile(read.value, path);
    if (!text.ok())
        return {std::nullopt, text.error};
    return {parseMarkdown(text.value, folder), std::nullopt};
}

std::optional<QString> MarkdownService::writeMarkdown(const QString &text, const QString &path)
{
    return writeMarkdownBytes(text.toUtf8(), path);
}

std::optional<QString> MarkdownService::writeMarkdownBytes(const QByteArray &bytes, const QString &path)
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
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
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
    // Written as text, such a name is another file's: its entry would be that one's.
    if (!FileNames::isRepresentable(imagePath))
        return {false, FileNames::refusalText(imagePath)};
    const QString folder = folderOf(imagePath);
    const QString path = sideFilePath(folder);
    const auto read = readSideFile(path);
    if (!read.ok())
        return {false, read.error};
    const auto text = decodeSideFile(read.value, path);
    if (!text.ok())
        return {false, text.error};
    // Text that is not one of the entries stays as it was.
    SideFileDocument document = SideFileDocument::parse(text.value, folder);
    document.setEntry(imagePath, imageEntry(imagePath, analysis, exif, item));
    document.metadata.lastUpdated = QDateTime::currentDateTime();
    const QString written = document.render([](const QString &key, const ImageEntry &entry) {
        return generateImageSection(key, entry.analysis, entry.exifMetadata, FileItem(key), entry.keptExifLines);
    });
    if (const auto error = writeMarkdown(written, path))
        return {false, error};
    return {true, std::nullopt};
}

MarkdownResult<bool> MarkdownService::saveRemembering(const QString &imagePath,
                                                      const std::optional<AnalysisResult> &analysis,
                                                      const std::optional<FileMetadata> &exif, const FileItem &item)
{
    // Written as text, such a name is another file's: its entry would be that one's.
    if (!FileNames::isRepresentable(imagePath))
        return {false, FileNames::refusalText(imagePath)};
    const QString folder = folderOf(imagePath);
    const QString path = sideFilePath(folder);

    // The file is read on every save. Holding exactly what this service
    // wrote last, it reads as the document remembered with it; otherwise it
    // is parsed. Either way it is remembered again only once written.
    const auto read = readSideFile(path);
    std::optional<KnownSideFile> remembered;
    const auto found = m_known.find(path);
    if (found != m_known.end()) {
        if (read.ok() && read.value && found->bytes == *read.value)
            remembered = std::move(*found);
        m_known.erase(found);
    }
    if (!read.ok())
        return {false, read.error};
    KnownSideFile known;
    if (remembered) {
        known = std::move(*remembered);
    } else {
        const auto text = decodeSideFile(read.value, path);
        if (!text.ok())
            return {false, text.error};
        known.document = SideFileDocument::parse(text.value, folder);
    }

    known.document.setEntry(imagePath, imageEntry(imagePath, analysis, exif, item));
    known.sections.remove(imagePath);
    known.document.metadata.lastUpdated = QDateTime::currentDateTime();

    // The text of a fresh save; a remembered section is used as it is while
    // its image's size and time are those it shows.
    struct Unchecked
    {
        QString key;
        QString text;
        ImageFacts facts;
    };
    QList<Unchecked> unchecked;
    const QString text = known.document.render([&](const QString &key, const ImageEntry &entry) {
        const ImageFacts facts = imageFacts(key);
        const auto remembered = known.sections.find(key);
        if (remembered != known.sections.end() && remembered->exists == facts.exists &&
            remembered->size == facts.size && remembered->modifiedMs == facts.modifiedMs)
            return remembered->text;
        const QString section =
            generateImageSection(key, entry.analysis, entry.exifMetadata, itemWith(facts), entry.keptExifLines);
        if (remembered != known.sections.end()) {
            // It read back as itself before; only its file lines differ now.
            *remembered = KnownSection{section, facts.exists, facts.size, facts.modifiedMs};
        } else {
            unchecked.append({key, section, facts});
        }
        return section;
    });
    known.bytes = text.toUtf8();
    if (const auto error = writeMarkdownBytes(known.bytes, path))
        return {false, error};

    // What reading the new file gives for each section not yet known to read
    // back as itself: a section is read alone as it would be in the whole
    // file (a heading starts afresh, and no line of a section is read as
    // structure of the document). A section that reads as anything but its
    // own entry, or that a fresh read would keep as it stands rather than
    // write anew, leaves nothing remembered; the next save parses the file.
    for (const Unchecked &section : std::as_const(unchecked)) {
        const SideFileDocument alone = SideFileDocument::parse(section.text, folder);
        const auto readBack = alone.metadata.imageEntries.constFind(section.key);
        if (alone.metadata.imageEntries.size() != 1 || readBack == alone.metadata.imageEntries.cend() ||
            alone.blocks.size() != 1 || !alone.blocks.first().text.isEmpty())
            return {true, std::nullopt};
        known.document.metadata.imageEntries.insert(section.key, *readBack);
        if (generateImageSection(section.key, readBack->analysis, readBack->exifMetadata, itemWith(section.facts),
                                 readBack->keptExifLines) == section.text)
            known.sections.insert(section.key, KnownSection{section.text, section.facts.exists, section.facts.size,
                                                            section.facts.modifiedMs});
    }
    if (m_known.size() >= kRememberedSideFiles)
        m_known.clear();
    m_known.insert(path, std::move(known));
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
    return m_executor.submit([=, this] { return saveRemembering(imagePath, analysis, exif, item); });
}

QFuture<bool> MarkdownService::hasAnalysis(const QString &imagePath)
{
    return m_executor.submit([imagePath] {
        if (!FileNames::isRepresentable(imagePath))
            return false;
        const auto loaded = loadFolderMetadataNow(folderOf(imagePath));
        return loaded.ok() && loaded.value && storedAnalysis(*loaded.value, imagePath).has_value();
    });
}

QFuture<MarkdownResult<std::optional<AnalysisResult>>> MarkdownService::getAnalysis(const QString &imagePath)
{
    return m_executor.submit([imagePath]() -> MarkdownResult<std::optional<AnalysisResult>> {
        if (!FileNames::isRepresentable(imagePath))
            return {std::nullopt, FileNames::refusalText(imagePath)};
        const auto loaded = loadFolderMetadataNow(folderOf(imagePath));
        if (!loaded.ok())
            return {std::nullopt, loaded.error};
        return {loaded.value ? storedAnalysis(*loaded.value, imagePath) : std::nullopt, std::nullopt};
    });
}
