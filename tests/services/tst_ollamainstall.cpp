/*
 * Tests the per-user installer end to end against a local fake HTTP peer, without touching the
 * network. tarGz builds real gzip-compressed archives in memory from Entry lists, release fills
 * one with a shell program that answers --version, and checksums writes a sha256sum-style file for
 * it. serve points the installer's archive and checksum addresses at a fresh peer, and install
 * runs OllamaInstaller::install, records its progress and returns its failure text, which is empty
 * on success. init removes the install root and the user link before every test function and data
 * row. The refusal tests first put a good install in place, then compare the installer's folders
 * after the failed attempt.
 */
#include "platform/ServiceAddresses.h"
#include "services/OllamaError.h"
#include "services/OllamaInstaller.h"
#include "services/OllamaProcessManager.h"
#include "services/OllamaService.h"
#include "support/FakeHttpPeer.h"
#include "support/FutureWait.h"
#include "support/TestFiles.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <archive.h>
#include <archive_entry.h>

using Answer = FakeHttpPeer::Answer;

namespace {

// One archive member to write; data is only written for 'f' entries, and target is only read for
// the two link types.
struct Entry
{
    QString name;
    QByteArray data;
    char type = 'f'; // 'f' file, 'd' folder, 'l' symbolic link, 'h' hard link
    // For 'l' the text stored as the symbolic link's target; for 'h' the path of the member it
    // hard-links to.
    QString target;
    // Permission bits given to the member; entries that leave it out get 0644.
    int mode = 0644;
};

// Writes straight into a fixed 4 MiB buffer, and libarchive reports the bytes written through
// `used`, so the result is only the first `used` bytes of that buffer.
QByteArray tarGz(const QList<Entry> &entries)
{
    QByteArray out;
    archive *writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_pax_restricted(writer);
    size_t used = 0;
    // The buffer has to stay alive until archive_write_close, because the writer fills it directly
    // rather than copying out.
    QByteArray buffer(4 * 1024 * 1024, '\0');
    archive_write_open_memory(writer, buffer.data(), size_t(buffer.size()), &used);
    for (const Entry &e : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.toUtf8().constData());
        archive_entry_set_perm(entry, e.mode);
        switch (e.type) {
        case 'd':
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case 'l':
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.target.toUtf8().constData());
            break;
        // A hard link is a regular-file header with a link name and no size, so no body follows
        // it.
        case 'h':
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, e.target.toUtf8().constData());
            break;
        // Any other type letter, 'f' included, becomes a regular file whose size is taken from
        // data.
        default:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, e.data.size());
        }
        archive_write_header(writer, entry);
        // Only 'f' members carry a body; links and folders have a header alone.
        if (e.type == 'f')
            archive_write_data(writer, e.data.constData(), size_t(e.data.size()));
        archive_entry_free(entry);
    }
    // Closing flushes the gzip trailer into the buffer and updates `used`, so the trim on return
    // must come after it.
    archive_write_close(writer);
    archive_write_free(writer);
    return buffer.left(qsizetype(used));
}

// The program prints "ollama version is <version>" when given --version, and that is the line
// getVersion and checkInstallation read back as the version.
QByteArray program(const QByteArray &version)
{
    return "#!/bin/sh\nPATH=/usr/bin:/bin\n[ \"$1\" = --version ] && echo 'ollama version is " + version + "'\n";
}

// A folder, an executable bin/ollama, a library named after the version, and current.so, a
// relative link that points at that library inside lib/ollama. For "0.6.0" this gives the tree
// expected after the reinstall.
QList<Entry> release(const QByteArray &version)
{
    return {{"bin", {}, 'd', {}, 0755},
            {"bin/ollama", program(version), 'f', {}, 0755},
            {"lib/ollama/libggml-" + QString::fromLatin1(version) + ".so", "library", 'f', {}, 0644},
            {"lib/ollama/current.so", {}, 'l', "libggml-" + QString::fromLatin1(version) + ".so"}};
}

// The archive name the installer looks up in the checksum file; serve publishes the archive under
// /releases/ with this name.
const QByteArray kArchiveName = "ollama-linux-amd64.tgz";

// Builds two lines of the form "hash  ./name". The first names a different archive, so a lookup
// must match by name rather than take the first line. The second holds the SHA-256 hex of archive
// under name, so passing another name gives a file with no line for the served archive.
QByteArray checksums(const QByteArray &archive, const QByteArray &name = kArchiveName)
{
    return "0000000000000000000000000000000000000000000000000000000000000000  ./ollama-darwin.tgz\n" +
           QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex() + "  ./" + name + "\n";
}

} // namespace

// m_peer is replaced on every serve call, and m_progress holds the progress values of the most
// recent install only.
class OllamaInstallTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<FakeHttpPeer> m_peer;
    QList<double> m_progress;

    // A new peer on each call drops the earlier scripts and request counts; both installer
    // addresses are built from that peer's own base URL.
    void serve(const QByteArray &archive, const QByteArray &checksumFile)
    {
        m_peer = std::make_unique<FakeHttpPeer>();
        m_peer->script("/releases/" + kArchiveName, Answer::text(200, archive));
        m_peer->script("/releases/sha256sum.txt", Answer::text(200, checksumFile));
        ServiceAddresses::setAddress(ServiceAddresses::ollamaArchiveKey,
                                     m_peer->baseURL().toString() + "/releases/" + kArchiveName);
        ServiceAddresses::setAddress(ServiceAddresses::ollamaChecksumKey,
                                     m_peer->baseURL().toString() + QStringLiteral("/releases/sha256sum.txt"));
    }

    // Returns "timeout" when the future does not finish in time, and otherwise the failure text,
    // which is empty when the install succeeded.
    QString install()
    {
        m_progress.clear();
        QFuture<void> installed = OllamaInstaller::install(this, [this](double p) { m_progress.append(p); });
        if (!waitFor(installed))
            return QStringLiteral("timeout");
        // Lets queued events run before the result is read, so anything the install posted is
        // delivered before the progress list is compared.
        QCoreApplication::processEvents();
        return failureText(installed);
    }

    // Every file under the data folder and the home, by relative path.
    static QStringList treeOf(const QString &root)
    {
        // Hidden and system entries are included and "." and ".." are not. Sorting the relative
        // paths keeps comparisons independent of the iteration order.
        QStringList names;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            names.append(QDir(root).relativeFilePath(it.next()));
        names.sort();
        return names;
    }

    // What an install may write to: its data folder, the user's bin folder
    // and its private work folder under the temporary folder. Other folders
    // of the test's home get files from the desktop's own services
    // (D-Bus, GLib) at their own pace, so they are not compared.
    static QStringList installerTrees()
    {
        // The roots are the parent of the install root, the folder of the user link and the
        // temporary folder. Each name is prefixed with its root, so the same relative path under
        // two roots stays two entries.
        QStringList names;
        for (const QString &root : {QFileInfo(OllamaInstaller::installRoot()).path(),
                                    QFileInfo(OllamaInstaller::userLinkPath()).path(), QDir::tempPath()})
            for (const QString &name : treeOf(root))
                names.append(root + u'/' + name);
        return names;
    }

private Q_SLOTS:
    // Gives every test function and every data row a clean start: there is no installed tree and
    // no user link.
    void init()
    {
        QDir(OllamaInstaller::installRoot()).removeRecursively();
        QFile::remove(OllamaInstaller::userLinkPath());
    }

    void installsForThisUser()
    {
        const QByteArray archive = tarGz(release("0.5.7"));
        serve(archive, checksums(archive));
        QCOMPARE(install(), QString());
        // The exact sequence of steps a full install reports, from 0.0 to 1.0.
        QCOMPARE(m_progress, (QList<double>{0.0, 0.5, 0.7, 0.9, 1.0}));
        const QString programPath = OllamaInstaller::installedProgram();
        QVERIFY(programPath.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quorvela/ollama/")));
        QVERIFY(QFileInfo(programPath).isExecutable());
        // symLinkTarget resolves to an absolute path, so the link has to lead to the installed
        // program itself.
        QCOMPARE(QFileInfo(OllamaInstaller::userLinkPath()).symLinkTarget(), programPath);
        // Nothing of the work folder stays behind.
        QCOMPARE(treeOf(QDir::tempPath()), QStringList());

        // A separate check through the service: it has to find the installed program and read
        // 0.5.7 from it by running it.
        OllamaProcessManager manager;
        OllamaService service(&manager);
        QFuture<InstallationStatus> status = service.checkInstallation();
        QVERIFY(waitFor(status));
        QCOMPARE(status.result(), InstallationStatus::installed(programPath, QStringLiteral("0.5.7")));

        // A reinstall replaces the first one whole.
        const QByteArray second = tarGz(release("0.6.0"));
        serve(second, checksums(second));
        QCOMPARE(install(), QString());
        // The 0.5.7 library must be gone, which shows the old tree was replaced rather than merged
        // with the new one.
        QStringList expected{
            "bin", "bin/ollama", "lib", "lib/ollama", "lib/ollama/current.so", "lib/ollama/libggml-0.6.0.so"};
        QCOMPARE(treeOf(OllamaInstaller::installRoot()), expected);
        // Reading the version through the user link shows the link now leads to the new program.
        QCOMPARE(OllamaService::getVersion(OllamaInstaller::userLinkPath()), QStringLiteral("0.6.0"));
    }

    // A regular file already sitting at the link path is kept as it is, while the install itself
    // still succeeds.
    void foreignProgramIsLeftAlone()
    {
        TestFiles::createFile(OllamaInstaller::userLinkPath(), "someone else's ollama");
        const QByteArray archive = tarGz(release("0.5.7"));
        serve(archive, checksums(archive));
        QCOMPARE(install(), QString());
        QVERIFY(!QFileInfo(OllamaInstaller::userLinkPath()).isSymLink());
        QCOMPARE(TestFiles::readAll(OllamaInstaller::userLinkPath()), QByteArray("someone else's ollama"));
        QVERIFY(QFileInfo::exists(OllamaInstaller::installedProgram()));
    }

    // The expected progress is `downloaded` ({0.0, 0.5}) for failures found after the archive is
    // fetched, and {0.0} alone for those found earlier. The mismatch row serves the 9.9.9 archive
    // with the checksum of a 1.0.0 archive. The row without the archive publishes only other
    // names, and it fails before the 0.5 step.
    void refusedInstalls_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QByteArray>("checksumFile");
        QTest::addColumn<int>("archiveStatus");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<double>>("progress");
        const QByteArray good = tarGz(release("9.9.9"));
        const QList<double> downloaded{0.0, 0.5};
        QTest::newRow("checksum mismatch") << good << checksums(tarGz(release("1.0.0"))) << 200
                                           << QStringLiteral("Installation failed: Checksum mismatch") << downloaded;
        QTest::newRow("checksum file without the archive")
            << good << checksums(good, "ollama-linux-arm64.tgz") << 200
            << QStringLiteral("Installation failed: No checksum published for ollama-linux-amd64.tgz")
            << QList<double>{0.0};
        QTest::newRow("archive 404") << good << checksums(good) << 404
                                     << QStringLiteral("Installation failed: Download failed") << QList<double>{0.0};
        // Inserts the extra member at index 1, after the bin folder and before bin/ollama, so the
        // unsafe entry comes before the program in the archive.
        auto withEntry = [&](const Entry &extra) {
            QList<Entry> entries = release("9.9.9");
            entries.insert(1, extra);
            return tarGz(entries);
        };
        // A relative name that climbs out of the tree through bin/...
        const QByteArray dotdot = withEntry({"bin/../../escaped", "x", 'f', {}});
        QTest::newRow("dot-dot entry") << dotdot << checksums(dotdot) << 200
                                       << QStringLiteral("Installation failed: Extraction failed: unsafe entry")
                                       << downloaded;
        const QByteArray absolute = withEntry({"/tmp/quorvela-absolute-entry", "x", 'f', {}});
        QTest::newRow("absolute entry") << absolute << checksums(absolute) << 200
                                        << QStringLiteral("Installation failed: Extraction failed: unsafe entry")
                                        << downloaded;
        // A symbolic link inside lib whose relative target climbs four levels up.
        const QByteArray link = withEntry({"lib/outside", {}, 'l', "../../../../etc"});
        QTest::newRow("link leaving the tree")
            << link << checksums(link) << 200 << QStringLiteral("Installation failed: Extraction failed: unsafe entry")
            << downloaded;
        const QByteArray absoluteLink = withEntry({"lib/passwd", {}, 'l', "/etc/passwd"});
        QTest::newRow("absolute link") << absoluteLink << checksums(absoluteLink) << 200
                                       << QStringLiteral("Installation failed: Extraction failed: unsafe entry")
                                       << downloaded;
        // A hard link whose target lies outside the tree.
        const QByteArray hardlink = withEntry({"lib/hard", {}, 'h', "../outside"});
        QTest::newRow("hard link leaving the tree")
            << hardlink << checksums(hardlink) << 200
            << QStringLiteral("Installation failed: Extraction failed: unsafe entry") << downloaded;
        // The checksum matches the empty body, so only extraction can fail; the message has no
        // "unsafe entry" suffix.
        QTest::newRow("empty archive") << QByteArray() << checksums(QByteArray()) << 200
                                       << QStringLiteral("Installation failed: Extraction failed") << downloaded;
        // Half of a valid gzip stream, published with the checksum of those very bytes, so the
        // download and verification pass and extraction fails.
        const QByteArray truncated = good.left(good.size() / 2);
        QTest::newRow("truncated archive") << truncated << checksums(truncated) << 200
                                           << QStringLiteral("Installation failed: Extraction failed") << downloaded;
        // A well-formed archive that has a library but no bin/ollama.
        const QByteArray noProgram = tarGz({{"lib/ollama/x.so", "x", 'f', {}}});
        QTest::newRow("no bin/ollama") << noProgram << checksums(noProgram) << 200
                                       << QStringLiteral("Installation failed: The archive holds no bin/ollama")
                                       << downloaded;
    }
    // Runs one data row. After the failed attempt it checks the error text, the progress list and
    // that the installer's folders match the snapshot taken before it.
    void refusedInstalls()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QByteArray, checksumFile);
        QFETCH(int, archiveStatus);
        QFETCH(QString, error);
        QFETCH(QList<double>, progress);

        // A working install is in place first: a failed one must leave it.
        const QByteArray previous = tarGz(release("0.5.7"));
        serve(previous, checksums(previous));
        QCOMPARE(install(), QString());
        // Snapshot of everything the installer may write to, taken while the good 0.5.7 install is
        // in place.
        const QStringList before = installerTrees();

        serve(archive, checksumFile);
        // For the 404 row, a handler replaces the scripts: the archive path gets the status and
        // every other path gets the checksum file.
        if (archiveStatus != 200)
            m_peer->setHandler([&](const FakeHttpPeer::Request &request) {
                return request.target.endsWith(kArchiveName) ? Answer::text(archiveStatus, "not here")
                                                             : Answer::text(200, checksumFile);
            });
        QCOMPARE(install(), error);
        QCOMPARE(m_progress, progress);
        // Nothing unpacked, nothing left over, the previous program untouched.
        QCOMPARE(installerTrees(), before);
        // The absolute entry's own path is also checked directly, in addition to the compared
        // trees.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/quorvela-absolute-entry")));
        // The earlier program still runs and still reports its own version.
        QCOMPARE(OllamaService::getVersion(OllamaInstaller::installedProgram()), QStringLiteral("0.5.7"));
    }

    // With the checksum file answering 404, the install stops at progress 0.0 with a download
    // failure.
    void checksumFileMissingOrRedirected()
    {
        m_peer = std::make_unique<FakeHttpPeer>();
        m_peer->script("/sha256sum.txt", Answer::text(404, "no"));
        ServiceAddresses::setAddress(ServiceAddresses::ollamaChecksumKey,
                                     m_peer->baseURL().toString() + QStringLiteral("/sha256sum.txt"));
        ServiceAddresses::setAddress(ServiceAddresses::ollamaArchiveKey,
                                     m_peer->baseURL().toString() + QStringLiteral("/") + kArchiveName);
        QCOMPARE(install(), QStringLiteral("Installation failed: Download failed"));
        QCOMPARE(m_progress, QList<double>{0.0});

        // A redirect to plain http off this machine is refused before any connection.
        m_peer = std::make_unique<FakeHttpPeer>();
        // The peer answers the checksum request with a redirect to plain http on another machine.
        m_peer->script("/sha256sum.txt", Answer::redirect("http://192.0.2.1/sha256sum.txt"));
        ServiceAddresses::setAddress(ServiceAddresses::ollamaChecksumKey,
                                     m_peer->baseURL().toString() + QStringLiteral("/sha256sum.txt"));
        QCOMPARE(install(), QStringLiteral("Installation failed: Insecure redirect refused"));

        // Addresses in clear off this machine are refused outright.
        ServiceAddresses::setAddress(ServiceAddresses::ollamaArchiveKey, QStringLiteral("http://192.0.2.1/a.tgz"));
        // A plain-http archive address on another machine is rejected as invalid, before progress
        // passes 0.0, and no install root is ever created.
        QCOMPARE(install(), QStringLiteral("Installation failed: Invalid download URL"));
        QCOMPARE(m_progress, QList<double>{0.0});
        QVERIFY(!QFileInfo::exists(OllamaInstaller::installRoot()));
    }

    // Uppercase hex comes back lowercased, a leading "./" and a " *" binary marker before the name
    // are both accepted, and a hash of the wrong length or a name that is not listed gives an
    // empty string.
    void checksumLines()
    {
        const QByteArray file = "ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789  ./a.tgz\n"
                                "1111111111111111111111111111111111111111111111111111111111111111 *b.tgz\n"
                                "short  c.tgz\n";
        QCOMPARE(OllamaInstaller::checksumFor(file, QStringLiteral("a.tgz")),
                 QStringLiteral("abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789"));
        QCOMPARE(OllamaInstaller::checksumFor(file, QStringLiteral("b.tgz")), QString(64, u'1'));
        QCOMPARE(OllamaInstaller::checksumFor(file, QStringLiteral("c.tgz")), QString());
        QCOMPARE(OllamaInstaller::checksumFor(file, QStringLiteral("d.tgz")), QString());
    }
};

QTEST_GUILESS_MAIN(OllamaInstallTest)
#include "tst_ollamainstall.moc"
