/*
 * Downloads, verifies, unpacks and places the local model server for the current user. install
 * chains futures: it fetches the checksum file and keeps the hash for the archive's name, then
 * downloads the archive into a temporary work folder. A pool thread then hashes the archive,
 * unpacks it through extractArchive into a staging folder, renames that folder over installRoot
 * and links the program. Each helper reports failure by throwing OllamaError::installationFailed,
 * which the chain carries to the returned future.
 */
#include "services/OllamaInstaller.h"

#include "platform/NetworkSession.h"
#include "platform/ServiceAddresses.h"
#include "services/OllamaError.h"
#include "utilities/ContinueOn.h"
#include "utilities/FutureChain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace OllamaInstaller {

namespace {

constexpr int kChecksumTimeoutMs = 60'000;
constexpr int kDownloadIdleTimeoutMs = 120'000;

// The parent of installRoot and of the staging and ".previous" folders, so placeInstall can move
// the whole tree by renames within one folder.
QString dataRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quorvela");
}

[[noreturn]] void failInstall(const QString &message)
{
    throw OllamaError::installationFailed(message);
}

// Returns the hash as lowercase hex, the same form checksumFor gives, so install can compare the
// two as plain strings.
QByteArray sha256Hex(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failInstall(file.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        failInstall(file.errorString());
    return hash.result().toHex();
}

// Whether a relative path stays inside its tree: not absolute, no "..".
bool staysInside(const QString &path)
{
    // An empty name and any absolute name are refused, and so is any name with a ".." part, even
    // "a/../b", which would land inside.
    if (path.isEmpty() || path.startsWith(u'/'))
        return false;
    for (const QString &part : path.split(u'/'))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

// Whether a symbolic link at `entryPath` with `target` resolves inside the tree.
bool linkStaysInside(const QString &entryPath, const QString &target)
{
    if (target.isEmpty() || target.startsWith(u'/'))
        return false;
    const QString folder = QFileInfo(entryPath).path();
    // The target is resolved against the link's own folder. For entry "bin/x", target "../lib/y"
    // cleans to "lib/y" and is kept, while "../../y" cleans to "../y" and is refused.
    const QString resolved = QDir::cleanPath(folder + u'/' + target);
    // A bare ".." is tested on its own because it does not start with "../"; entry "x" with target
    // ".." resolves to exactly "..".
    return resolved != QLatin1String("..") && !resolved.startsWith(QLatin1String("../")) && !resolved.startsWith(u'/');
}

bool isOurLink(const QString &linkPath)
{
    const QFileInfo info(linkPath);
    // The trailing slash stops a link into a sibling such as the ".previous" folder from counting
    // as ours.
    return info.isSymLink() && info.symLinkTarget().startsWith(installRoot() + u'/');
}

void placeInstall(const QString &staged)
{
    const QString root = installRoot();
    QDir().mkpath(dataRoot());
    QString previous;
    // isSymLink is tested as well because exists follows links; a dangling link at the root would
    // otherwise go unnoticed and block the rename below.
    if (QFileInfo::exists(root) || QFileInfo(root).isSymLink()) {
        previous = root + QStringLiteral(".previous");
        QDir(previous).removeRecursively();
        if (!QFile::rename(root, previous))
            failInstall(QStringLiteral("Could not replace the previous installation"));
    }
    // If the new tree cannot be moved in, the old one is renamed back before failing, so the
    // previous install stays usable.
    if (!QFile::rename(staged, root)) {
        if (!previous.isEmpty())
            QFile::rename(previous, root);
        failInstall(QStringLiteral("Could not move the installation into place"));
    }
    if (!previous.isEmpty())
        QDir(previous).removeRecursively();
}

void linkProgram()
{
    const QString link = userLinkPath();
    const QFileInfo info(link);
    const bool exists = info.exists() || info.isSymLink();
    // Someone else's program under that name is left alone.
    if (exists && !isOurLink(link))
        return;
    QDir().mkpath(info.path());
    // QFile::link does not replace an existing entry, so our old link is removed first.
    if (exists)
        QFile::remove(link);
    if (!QFile::link(installedProgram(), link))
        failInstall(QStringLiteral("Could not link %1").arg(link));
}

} // namespace

QString installRoot()
{
    return dataRoot() + QStringLiteral("/ollama");
}

QString installedProgram()
{
    return installRoot() + QStringLiteral("/bin/ollama");
}

QString userLinkPath()
{
    return QDir::homePath() + QStringLiteral("/.local/bin/ollama");
}

QString checksumFor(const QByteArray &checksumFile, const QString &fileName)
{
    // Each line must reduce to exactly two fields, hash then name, after simplified() collapses
    // its whitespace. A leading "*" and a "./" prefix are removed from the name, so "ABC
    // *./x.tgz" matches fileName "x.tgz". Hashes that are not 64 characters long are skipped, and
    // the first match wins.
    for (const QByteArray &rawLine : checksumFile.split('\n')) {
        const QList<QByteArray> fields = rawLine.simplified().split(' ');
        if (fields.size() != 2)
            continue;
        QString name = QString::fromUtf8(fields[1]);
        if (name.startsWith(u'*'))
            name.remove(0, 1);
        if (name.startsWith(QLatin1String("./")))
            name.remove(0, 2);
        const QByteArray hash = fields[0].toLower();
        if (name == fileName && hash.size() == 64)
            return QString::fromLatin1(hash);
    }
    return {};
}

void extractArchive(const QString &archivePath, const QString &destination)
{
    struct ArchiveDeleter
    {
        void operator()(archive *a) const { archive_read_free(a); }
    };
    struct WriterDeleter
    {
        void operator()(archive *a) const { archive_write_free(a); }
    };
    std::unique_ptr<archive, ArchiveDeleter> reader(archive_read_new());
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_tar(reader.get());
    archive_read_support_format_zip(reader.get());
    std::unique_ptr<archive, WriterDeleter> writer(archive_write_disk_new());
    // No owners, no set-id bits, nothing through a link or outside the tree.
    // Each entry's name is checked below and then placed under `destination`
    // (an absolute path), so the absolute-path refusal is done here rather
    // than by libarchive, which would refuse the placed name itself.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) != ARCHIVE_OK)
        failInstall(QStringLiteral("Extraction failed"));

    int entries = 0;
    for (;;) {
        archive_entry *entry = nullptr;
        const int header = archive_read_next_header(reader.get(), &entry);
        if (header == ARCHIVE_EOF)
            break;
        if (header != ARCHIVE_OK)
            failInstall(QStringLiteral("Extraction failed"));
        const QString name = QString::fromUtf8(archive_entry_pathname(entry));
        if (!staysInside(name))
            failInstall(QStringLiteral("Extraction failed: unsafe entry"));
        if (const char *link = archive_entry_symlink(entry))
            if (!linkStaysInside(name, QString::fromUtf8(link)))
                failInstall(QStringLiteral("Extraction failed: unsafe entry"));
        if (const char *hardlink = archive_entry_hardlink(entry)) {
            const QString target = QString::fromUtf8(hardlink);
            if (!staysInside(target))
                failInstall(QStringLiteral("Extraction failed: unsafe entry"));
            // A hard link names another entry of the archive, so its target is rebased under
            // destination like the entry itself; a symbolic link keeps its relative target,
            // checked above.
            archive_entry_set_hardlink(entry, QFile::encodeName(destination + u'/' + target).constData());
        }
        archive_entry_set_pathname(entry, QFile::encodeName(destination + u'/' + name).constData());
        // Masks the mode to at most rwxr-xr-x, dropping group and other write as well as the
        // set-id and sticky bits.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
            failInstall(QStringLiteral("Extraction failed"));
        const void *buffer = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int block = archive_read_data_block(reader.get(), &buffer, &size, &offset);
            if (block == ARCHIVE_EOF)
                break;
            if (block != ARCHIVE_OK || archive_write_data_block(writer.get(), buffer, size, offset) != ARCHIVE_OK)
                failInstall(QStringLiteral("Extraction failed"));
        }
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
            failInstall(QStringLiteral("Extraction failed"));
        ++entries;
    }
    // Closing the disk writer completes work it defers, such as setting folder times and modes, so
    // a failure there fails the extraction. An archive with no entries fails here too.
    if (archive_write_close(writer.get()) != ARCHIVE_OK || entries == 0)
        failInstall(QStringLiteral("Extraction failed"));
}

QFuture<void> install(QObject *context, std::function<void(double)> progress)
{
    // Bound to the context now: the steps report from worker threads.
    const auto report = [bound = callbackOn(context, std::move(progress))](double fraction) {
        if (bound)
            bound(fraction);
    };
    report(0.0);
    const QUrl archiveURL = ServiceAddresses::address(ServiceAddresses::ollamaArchiveKey);
    const QUrl checksumURL = ServiceAddresses::address(ServiceAddresses::ollamaChecksumKey);
    if (!archiveURL.isValid() || !checksumURL.isValid())
        return FutureChain::failed<void>(
            std::make_exception_ptr(OllamaError::installationFailed(QStringLiteral("Invalid download URL"))));

    auto workFolder = std::make_shared<QTemporaryDir>();
    if (!workFolder->isValid())
        return FutureChain::failed<void>(
            std::make_exception_ptr(OllamaError::installationFailed(workFolder->errorString())));
    // The checksum file is searched for the name at the end of the archive URL; the local copy is
    // always called "archive".
    const QString fileName = archiveURL.fileName();
    const QString archivePath = workFolder->filePath(QStringLiteral("archive"));

    HttpRequest checksumRequest;
    checksumRequest.url = checksumURL;
    checksumRequest.idleTimeoutMs = kChecksumTimeoutMs;
    checksumRequest.redirects = HttpRequest::Redirects::httpsOnly;
    // Filled by the checksum step and read by the hash step on a pool thread; the chain makes the
    // first finish before the second starts.
    auto expected = std::make_shared<QString>();

    // The work folder goes before the install answers, whatever the outcome:
    // the steps' copies of it are released later, on other threads.
    auto wrapTransport = [workFolder](QFuture<void> future) {
        return future.then(QtFuture::Launch::Sync, [workFolder](QFuture<void> done) {
            workFolder->remove();
            try {
                // waitForFinished rethrows the chain's exception. An OllamaError passes through
                // unchanged, and anything else, such as a transport error, becomes
                // installationFailed with its description.
                done.waitForFinished();
            } catch (const OllamaError &) {
                throw;
            } catch (...) {
                throw OllamaError::installationFailed(describeError(std::current_exception()));
            }
        });
    };

    QFuture<HttpResponse> checksum = NetworkSession::shared().send(checksumRequest);
    QFuture<HttpResponse> archive = FutureChain::then(checksum, [=](const HttpResponse &response) {
        // The archive is requested only after a hash for it has been found, so a missing entry
        // costs no download.
        if (response.status != 200)
            failInstall(QStringLiteral("Download failed"));
        *expected = checksumFor(response.body, fileName);
        if (expected->isEmpty())
            failInstall(QStringLiteral("No checksum published for ") + fileName);
        HttpRequest request;
        request.url = archiveURL;
        request.idleTimeoutMs = kDownloadIdleTimeoutMs;
        request.redirects = HttpRequest::Redirects::httpsOnly;
        return NetworkSession::shared().download(request, archivePath);
    });
    QFuture<void> unpacked = FutureChain::then(archive, [=](const HttpResponse &response) {
        if (response.status != 200)
            failInstall(QStringLiteral("Download failed"));
        report(0.5);
        // Hashing, unpacking and renaming block, so they run on the global thread pool rather than
        // on the thread that finished the download.
        return QtConcurrent::run(QThreadPool::globalInstance(), [=] {
            if (QString::fromLatin1(sha256Hex(archivePath)) != *expected)
                failInstall(QStringLiteral("Checksum mismatch"));
            QDir().mkpath(dataRoot());
            // The staging folder sits beside installRoot and is deleted by QTemporaryDir when any
            // step below throws.
            QTemporaryDir staging(dataRoot() + QStringLiteral("/ollama.staging-XXXXXX"));
            if (!staging.isValid())
                failInstall(staging.errorString());
            extractArchive(archivePath, staging.path());
            if (!QFileInfo(staging.path() + QStringLiteral("/bin/ollama")).isFile())
                failInstall(QStringLiteral("The archive holds no bin/ollama"));
            report(0.7);
            placeInstall(staging.path());
            // After the rename the staging path is the install itself, so auto-remove is turned
            // off to keep the destructor away from it.
            staging.setAutoRemove(false);
            report(0.9);
            linkProgram();
            report(1.0);
        });
    });
    return wrapTransport(unpacked);
}

} // namespace OllamaInstaller
