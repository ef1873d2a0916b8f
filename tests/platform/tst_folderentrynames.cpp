#include "platform/FolderEntryNames.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

class FolderEntryNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Entries of every kind count; a name is compared byte for byte, so a
    // name in another case or another normalisation is free where the folder
    // tells names apart, and nothing is proved where it does not.
    void aMissProvesANameFreeOnlyWhereTheFolderTellsNamesApart()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        TestFiles::createFile(root.filePath(QStringLiteral("IMG_0001.JPG")));
        TestFiles::createFolder(root.filePath(QStringLiteral("Sub")));
        QVERIFY(QFile::link(QStringLiteral("nowhere"), root.filePath(QStringLiteral("dangling"))));
        const QString composed = QStringLiteral("caf\u00e9.jpg");
        TestFiles::createFile(root.filePath(composed));
        // A name that is no UTF-8 text at all.
        const QByteArray stray = QFile::encodeName(root.path()) + "/stray\xff.jpg";
        const int fd = ::open(stray.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);

        const FolderEntryNames names(root.path());
        for (const QString &present : {QStringLiteral("IMG_0001.JPG"), QStringLiteral("Sub"),
                                       QStringLiteral("dangling"), composed, QStringLiteral("."), QStringLiteral("..")})
            QVERIFY2(!names.provesFree(present), qPrintable(present));

        const bool foldsCase = QFileInfo::exists(root.filePath(QStringLiteral("img_0001.jpg")));
        for (const QString &absent : {QStringLiteral("IMG_0001.jpg"), QStringLiteral("new.jpg"),
                                      QStringLiteral("cafe\u0301.jpg"), QStringLiteral("stray.jpg")})
            QCOMPARE(names.provesFree(absent), !foldsCase);
    }

    // Without a name that has a letter the folder's handling of case cannot
    // be probed, and a folder that cannot be listed shows nothing: either
    // way a miss proves nothing and callers ask the file system.
    void nothingIsProvedWhereTheFolderCannotBeProbedOrRead()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        TestFiles::createFile(root.filePath(QStringLiteral("0001")));
        TestFiles::createFile(root.filePath(QStringLiteral("0002")));
        QVERIFY(!FolderEntryNames(root.path()).provesFree(QStringLiteral("free.jpg")));
        QVERIFY(!FolderEntryNames(root.filePath(QStringLiteral("missing"))).provesFree(QStringLiteral("free.jpg")));
        QVERIFY(!FolderEntryNames(root.filePath(QStringLiteral("0002"))).provesFree(QStringLiteral("free.jpg")));
    }
};

QTEST_GUILESS_MAIN(FolderEntryNamesTest)
#include "tst_folderentrynames.moc"
