// What a file operation leaves behind is said, not only logged: the rest of a
// replaced folder that could not be deleted, each unreadable templates value
// kept aside, and a rename to a name the file system cannot hold, which the
// preview flags before anything runs.

#include "models/Template.h"
#include "platform/UserDefaults.h"
#include "services/FileFaults.h"
#include "services/FileSystemService.h"
#include "services/TemplateService.h"
#include "support/SettingsSnapshot.h"
#include "support/TestFiles.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using Resolution = FileSystemService::ConflictResolution;

class LeftoversAndLimitsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString path(const QString &name) const { return m_root->filePath(name); }

    // The previews of renaming `item` by `pattern`.
    static QList<FileSystemService::RenamePreview> renamePreviews(const FileItem &item, const QString &pattern)
    {
        Template value;
        value.name = QStringLiteral("Pattern");
        value.renamingPattern = pattern;
        return FileSystemService().generateRenamePreviews({item}, value, {});
    }

private Q_SLOTS:
    void init()
    {
        clearSettings();
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
    }

    void aReplacedFolderThatCannotBeDeletedIsReported()
    {
        // No Trash to take the old folder: it is swapped out and deleted.
        const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QVERIFY(QDir().mkpath(dataHome));
        TestFiles::createFile(dataHome + QStringLiteral("/Trash"), "not a folder");
        TestFiles::createFile(path("from/Album/new.jpg"), "new");
        TestFiles::createFile(path("to/Album/kept/old.jpg"), "old");
        FileFaults::UnwritableFolder locked(path("to/Album/kept"));
        if (!locked.isActive())
            QSKIP(qPrintable(locked.reason()));

        FileSystemService service;
        const auto result = service.copyFiles({path("from/Album")}, path("to"), Resolution::replace);

        // The new folder is in place: the replace itself is done...
        QVERIFY(result.ok());
        QCOMPARE(result.destinations, QStringList{path("to/Album")});
        QCOMPARE(TestFiles::readAll(path("to/Album/new.jpg")), QByteArray("new"));
        // ...and what is left of the old one is named, with a message.
        QCOMPARE(result.leftovers.size(), 1);
        QCOMPARE(result.leftovers.first().replaced, path("to/Album"));
        const QString leftover = result.leftovers.first().remains;
        QCOMPARE(QFileInfo(leftover).path(), path("to"));
        QVERIFY(QFileInfo(leftover).fileName().startsWith(u'.'));
        QCOMPARE(TestFiles::readAll(leftover + QStringLiteral("/kept/old.jpg")), QByteArray("old"));
        const QString message = result.leftoverMessage();
        QVERIFY2(message.contains(leftover) && message.contains(QStringLiteral("“Album”")), qPrintable(message));
        // Free the fixture for the temporary folder's removal.
        FileFaults::runQuietly(QStringLiteral("chattr"), {QStringLiteral("-i"), leftover + QStringLiteral("/kept")});
    }

    void aReplaceThatDeletesEverythingLeavesNothing()
    {
        TestFiles::createFile(path("from/Album/new.jpg"), "new");
        TestFiles::createFile(path("to/Album/old.jpg"), "old");
        FileSystemService service;
        const auto result = service.copyFiles({path("from/Album")}, path("to"), Resolution::replace);
        QVERIFY(result.ok());
        QVERIFY(result.leftovers.isEmpty());
        QCOMPARE(result.leftoverMessage(), QString());
    }

    void everyUnreadableTemplatesValueIsKept()
    {
        const QString key = QStringLiteral("savedTemplatesV2");
        const QByteArray first("[{\"id\":");
        const QByteArray second("{not json");
        UserDefaults::store().setValue(key, first);
        {
            TemplateService service(key);
        }
        UserDefaults::store().setValue(key, second);
        {
            TemplateService service(key);
        }
        // The same damage again needs no second copy.
        UserDefaults::store().setValue(key, second);
        TemplateService service(key);

        QCOMPARE(service.templates().size(), 6);
        QCOMPARE(UserDefaults::store().value(key + QStringLiteral(".unreadable")).toByteArray(), first);
        QCOMPARE(UserDefaults::store().value(key + QStringLiteral(".unreadable 2")).toByteArray(), second);
        QVERIFY(!UserDefaults::store().contains(key + QStringLiteral(".unreadable 3")));
    }

    void renamePreviewsFlagNamesTooLongForTheFileSystem_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("conflict");
        // 251 bytes plus ".jpg" is the longest name: 255 bytes.
        QTest::newRow("255 bytes") << QString(251, u'a') << false;
        QTest::newRow("256 bytes") << QString(252, u'a') << true;
        // Counted in the bytes the name is stored as, not in characters.
        QTest::newRow("126 two-byte letters") << QString(126, QChar(0x00E9)) << true;
        QTest::newRow("125 two-byte letters") << QString(125, QChar(0x00E9)) << false;
    }

    void renamePreviewsFlagNamesTooLongForTheFileSystem()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, conflict);
        const FileItem item(TestFiles::createFile(path("p.jpg"), "x"));
        const auto previews = renamePreviews(item, pattern);
        FileSystemService service;
        QCOMPARE(previews.size(), 1);
        QCOMPARE(previews.first().hasConflict, conflict);
        if (conflict) {
            QCOMPARE(previews.first().conflictReason, QStringLiteral("The name is longer than 255 bytes."));
            QVERIFY(!service.executeRenames(previews).ok());
            QVERIFY(QFile::exists(item.path));
        } else {
            QCOMPARE(previews.first().conflictReason, QString());
            QVERIFY(service.executeRenames(previews).ok());
        }
    }

    void renamePreviewsGiveTheReasonOfOtherBadNames_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("reason");
        QTest::newRow("hidden") << QStringLiteral(".hidden")
                                << QStringLiteral("A name may not be empty or start with “.”.");
        QTest::newRow("taken by another file") << QStringLiteral("other") << QString();
    }

    void renamePreviewsGiveTheReasonOfOtherBadNames()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, reason);
        TestFiles::createFile(path("other.jpg"), "y");
        const FileItem item(TestFiles::createFile(path("p.jpg"), "x"));
        const auto previews = renamePreviews(item, pattern);
        QVERIFY(previews.first().hasConflict);
        QCOMPARE(previews.first().conflictReason, reason);
    }
};

QTEST_GUILESS_MAIN(LeftoversAndLimitsTest)
#include "tst_leftoversandlimits.moc"
