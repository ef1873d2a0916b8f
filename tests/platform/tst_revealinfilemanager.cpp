#include "platform/ShowInFileManager.h"
#include "platform/WorkspaceActions.h"
#include "support/TestFiles.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");

// A file manager on the bus that records what it is asked to show, and
// answers with an error when told to.
class FakeFileManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    struct Call
    {
        QString method;
        QStringList uris;
        QString startupId;
    };
    QList<Call> calls;
    bool failing = false;

public Q_SLOTS:
    Q_SCRIPTABLE void ShowItems(const QStringList &uris, const QString &startupId)
    {
        record(QStringLiteral("ShowItems"), uris, startupId);
    }
    Q_SCRIPTABLE void ShowFolders(const QStringList &uris, const QString &startupId)
    {
        record(QStringLiteral("ShowFolders"), uris, startupId);
    }

private:
    void record(const QString &method, const QStringList &uris, const QString &startupId)
    {
        calls.append({method, uris, startupId});
        if (failing)
            sendErrorReply(QDBusError::Failed, QStringLiteral("no window could be opened"));
    }
};
} // namespace

// "Show in File Manager" on a private session bus (see run-on-empty-bus.sh):
// the file manager is asked for the file's URI; without one on the bus, or
// when it fails, the folder goes to the fallback opener instead.
class RevealInFileManagerTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<FakeFileManager> m_fileManager;
    QList<QUrl> m_opened;

    FileManagerBus::FolderOpener recorder()
    {
        return [this](const QUrl &folder) { m_opened.append(folder); };
    }

    // The fake, on a connection of its own, so calls pass through the bus.
    void startFileManager()
    {
        QDBusConnection connection =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fakeFileManager"));
        QVERIFY(connection.isConnected());
        m_fileManager = std::make_unique<FakeFileManager>();
        QVERIFY(connection.registerObject(kPath, m_fileManager.get(), QDBusConnection::ExportScriptableSlots));
        QVERIFY(connection.registerService(kService));
    }

    QString encodedFolder() const { return QString::fromLatin1(QUrl::toPercentEncoding(m_dir.path(), "/")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // No file manager may be started on demand: the bus knows no services.
        QVERIFY(!QDBusConnection::sessionBus().interface()->activatableServiceNames().value().contains(kService));
    }
    void init() { m_opened.clear(); }
    void cleanup()
    {
        QDBusConnection connection(QStringLiteral("fakeFileManager"));
        if (connection.isConnected()) {
            connection.unregisterService(kService);
            connection.unregisterObject(kPath);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("fakeFileManager"));
        m_fileManager.reset();
    }

    void revealAsksForTheFilesURI_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain") << "IMG_0001.JPG"
                               << "IMG_0001.JPG";
        QTest::newRow("spaces and non-ASCII") << "Sommer am Meer ü é 日本.jpg"
                                              << "Sommer%20am%20Meer%20%C3%BC%20%C3%A9%20%E6%97%A5%E6%9C%AC.jpg";
        QTest::newRow("percent and hash") << "50% #1.jpg"
                                          << "50%25%20%231.jpg";
    }
    void revealAsksForTheFilesURI()
    {
        QFETCH(QString, name);
        QFETCH(QString, encoded);
        startFileManager();
        const QString path = TestFiles::createFile(m_dir.filePath(name), "jpeg");
        revealInFileManager(DisplayItem::single(FileItem(path)), recorder());
        QTRY_COMPARE(m_fileManager->calls.size(), 1);
        const FakeFileManager::Call call = m_fileManager->calls.first();
        QCOMPARE(call.method, QStringLiteral("ShowItems"));
        QCOMPARE(call.uris, QStringList{QStringLiteral("file://") + encodedFolder() + u'/' + encoded});
        QCOMPARE(QUrl(call.uris.first(), QUrl::StrictMode).toLocalFile(), path);
        QCOMPARE(call.startupId, QString());
        // The file manager answered: nothing is opened besides.
        QCoreApplication::processEvents();
        QVERIFY(m_opened.isEmpty());
    }

    void showFolderAsksForTheFolder()
    {
        startFileManager();
        const QString folder = TestFiles::createFolder(m_dir.filePath(QStringLiteral("Ein Ordner")));
        showFolderInFileManager(folder, recorder());
        QTRY_COMPARE(m_fileManager->calls.size(), 1);
        QCOMPARE(m_fileManager->calls.first().method, QStringLiteral("ShowFolders"));
        QCOMPARE(m_fileManager->calls.first().uris,
                 QStringList{QStringLiteral("file://") + encodedFolder() + QStringLiteral("/Ein%20Ordner")});
        QCoreApplication::processEvents();
        QVERIFY(m_opened.isEmpty());
    }

    // Without an answer from a file manager the folder is opened instead:
    // the file's own folder for a reveal, the folder itself for a folder.
    void fallbackOpensTheFolder_data()
    {
        QTest::addColumn<bool>("fileManagerFails");
        QTest::newRow("no file manager on the bus") << false;
        QTest::newRow("the file manager fails") << true;
    }
    void fallbackOpensTheFolder()
    {
        QFETCH(bool, fileManagerFails);
        if (fileManagerFails) {
            startFileManager();
            m_fileManager->failing = true;
        }
        const QString folder = TestFiles::createFolder(m_dir.filePath(QStringLiteral("Fotos ü")));
        const QString path = TestFiles::createFile(folder + QStringLiteral("/a b.jpg"), "jpeg");
        revealInFileManager(DisplayItem::single(FileItem(path)), recorder());
        QTRY_COMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
        showFolderInFileManager(folder, recorder());
        QTRY_COMPARE(m_opened.size(), 2);
        QCOMPARE(m_opened.last(), QUrl::fromLocalFile(folder));
        QCOMPARE(m_fileManager ? m_fileManager->calls.size() : 0, fileManagerFails ? 2 : 0);
    }
};

QTEST_GUILESS_MAIN(RevealInFileManagerTest)
#include "tst_revealinfilemanager.moc"
