#include "platform/Trash.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// Moving to the Trash when the user's data folder is missing or cannot be
// made: the item goes to a real Trash or stays where it was, never into a
// folder under the working directory.
class TestTrash : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_savedDataHome;
    QString m_savedWorkingFolder;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_savedDataHome = qEnvironmentVariable("XDG_DATA_HOME");
        m_savedWorkingFolder = QDir::currentPath();
        QVERIFY(QDir().mkpath(m_dir.filePath("work")));
        QVERIFY(QDir::setCurrent(m_dir.filePath("work")));
    }

    void cleanup()
    {
        qputenv("XDG_DATA_HOME", m_savedDataHome.toUtf8());
        QDir::setCurrent(m_savedWorkingFolder);
        QVERIFY(m_dir.remove());
        m_dir = QTemporaryDir();
    }

    void missingDataFolderIsMadeWithOwnerOnlyAccess()
    {
        const QString dataHome = m_dir.filePath("home/.local/share");
        qputenv("XDG_DATA_HOME", dataHome.toUtf8());
        const QString photo = TestFiles::createFile(m_dir.filePath("photos/a.jpg"), "x");
        QString placed;
        QString error;
        QVERIFY2(Trash::moveToTrash(photo, &placed, &error), qPrintable(error));
        QVERIFY(!QFileInfo::exists(photo));
        QCOMPARE(placed, dataHome + QStringLiteral("/Trash/files/a.jpg"));
        QVERIFY(QFileInfo::exists(placed));
        QCOMPARE(QFileInfo(dataHome).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QVERIFY(QDir(m_dir.filePath("work")).isEmpty());
    }

    void trashThatCannotBeMadeLeavesTheItemInPlace()
    {
        // The data folder's parent is a file: no Trash can be made there.
        TestFiles::createFile(m_dir.filePath("home/.local"), "not a folder");
        qputenv("XDG_DATA_HOME", m_dir.filePath("home/.local/share").toUtf8());
        const QString photo = TestFiles::createFile(m_dir.filePath("photos/b.jpg"), "keep me");
        QString placed;
        QString error;
        QVERIFY(!Trash::moveToTrash(photo, &placed, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(placed.isEmpty());
        QFile kept(photo);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep me"));
        QVERIFY(QDir(m_dir.filePath("work")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTrash)
#include "tst_trash.moc"
