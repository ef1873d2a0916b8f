/*
 * Checks what the entries of a pane's item and background menus act on. Menus are built straight
 * through contextMenus() and their entries triggered without the menus being shown. The prompts
 * from makePane record errors and delete counts and decline every deletion, so trash entries can
 * run without removing files. The Get Info test exports a fake org.freedesktop.FileManager1 object
 * on its own session-bus connection and checks the D-Bus call the pane sends to it.
 */
#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneFileCommands.h"
#include "platform/LogSink.h"
#include "state/AppState.h"
#include "support/TestFiles.h"
#include "views/FileExplorerView.h"
#include "views/PaneTest.h"
#include "views/explorer/PaneContextMenus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMenu>
#include <QtTest>

namespace {
const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
// The name of the extra bus connection that holds the fake service; it is disconnected by this
// name at the end.
const QString kConnection = QStringLiteral("fakeFileManager");

// A file manager on the test's private bus that records what it is asked to show.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Each call is stored as the method name and its URI list, in the order the calls arrive.
    QList<std::pair<QString, QStringList>> calls;

public Q_SLOTS:
    // Q_SCRIPTABLE together with ExportScriptableSlots makes these callable over D-Bus. The second
    // argument is ignored.
    Q_SCRIPTABLE void ShowItems(const QStringList &uris, const QString &) { calls.append({"ShowItems", uris}); }
    Q_SCRIPTABLE void ShowFolders(const QStringList &uris, const QString &) { calls.append({"ShowFolders", uris}); }
};

QByteArray bytes(const QString &)
{
    return "x";
}
} // namespace

// What the entries of a pane's menus do with the item they were opened on,
// the pane's selection and its folder.
class PaneMenuActionsTest : public PaneTest
{
    Q_OBJECT
private:
    // Both lists are cleared in init, so each test sees only its own prompts.
    QStringList m_errors;
    QList<int> m_deleteCounts;

    std::unique_ptr<FileExplorerView> makePane(const QString &folder)
    {
        return showPane(PaneIdentifier::left, folder, [this](FileExplorerView &pane) {
            PaneFileCommands::Prompts prompts;
            prompts.showError = [this](const QString &message) { m_errors.append(message); };
            // Declined, so nothing is trashed: only what would be is counted.
            prompts.confirmDelete = [this](int count) {
                m_deleteCounts.append(count);
                return false;
            };
            pane.fileCommands().setPrompts(prompts);
        });
    }

    void trigger(FileExplorerView &pane, const QString &itemName, const QString &entryText)
    {
        // The menu is built for the named item and deleted when trigger returns.
        std::unique_ptr<QMenu> menu(pane.contextMenus().itemMenu(itemNamed(pane, itemName), &pane));
        QAction *action = entry(menu.get(), entryText);
        // The entry text goes into the failure message, so a missing entry is named.
        QVERIFY2(action, qPrintable(entryText));
        action->trigger();
    }

    // The names are sorted, so the comparison does not depend on the order of the clipboard set.
    QStringList clipboardNames() const
    {
        QStringList names;
        for (const FileItem &file : m_appState->selectionState().clipboard())
            names.append(QFileInfo(file.path).fileName());
        names.sort();
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        LogSink::setSink([](const LogRecord &) {});
        // Get Info needs a session bus.
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // No file manager may be activatable under the service name; otherwise the pane's call
        // could start a real one instead of reaching the fake.
        QVERIFY(!QDBusConnection::sessionBus().interface()->activatableServiceNames().value().contains(kService));
    }
    void init()
    {
        QVERIFY(m_dir.isValid());
        makeAppState(FileTypeFilter::combined);
        m_errors.clear();
        m_deleteCounts.clear();
    }
    void cleanup() { releaseAppState(); }

    // Copy, Cut and Move to Trash act on the whole selection when the clicked
    // item is part of it, and on the clicked item alone otherwise.
    void itemEntriesTakeTheSelectionOrTheItem()
    {
        const QString folder =
            TestFiles::createFolderWith(m_dir.filePath("sel"), {"IMG_1.JPG", "IMG_1.CR2", "b.jpg", "c.jpg"}, bytes);
        auto pane = makePane(folder);
        m_appState->selectionState().setLeftPaneSelection({FileItem(folder + "/b.jpg"), FileItem(folder + "/c.jpg")});

        // b.jpg is in the selection, so both b.jpg and c.jpg are copied.
        trigger(*pane, "b.jpg", "Copy");
        QCOMPARE(clipboardNames(), (QStringList{"b.jpg", "c.jpg"}));
        QCOMPARE(m_appState->selectionState().clipboardOperation(), ClipboardOperation::copy);
        // IMG_1 is outside the selection, so only the pair is cut, both of its files.
        trigger(*pane, "IMG_1", "Cut");
        QCOMPARE(clipboardNames(), (QStringList{"IMG_1.CR2", "IMG_1.JPG"}));
        QCOMPARE(m_appState->selectionState().clipboardOperation(), ClipboardOperation::move);
        // c.jpg is in the selection again, so the clipboard goes back to the selection.
        trigger(*pane, "c.jpg", "Cut");
        QCOMPARE(clipboardNames(), (QStringList{"b.jpg", "c.jpg"}));

        // The selection gives 2 and the pair gives 2, because each of its files counts.
        trigger(*pane, "c.jpg", "Move to Trash");
        trigger(*pane, "IMG_1", "Move to Trash");
        QCOMPARE(m_deleteCounts, (QList<int>{2, 2}));
        // The selection now holds only the CR2, so the unselected b.jpg is counted on its own as
        // 1.
        m_appState->selectionState().setLeftPaneSelection({FileItem(folder + "/IMG_1.CR2")});
        trigger(*pane, "b.jpg", "Move to Trash");
        QCOMPARE(m_deleteCounts, (QList<int>{2, 2, 1}));
        // The selection is left as it was.
        QCOMPARE(m_appState->selectionState().leftPaneSelection(), (QSet<FileItem>{FileItem(folder + "/IMG_1.CR2")}));
        // All four files remain, because confirmDelete declined every time.
        QCOMPARE(TestFiles::entryNames(folder).size(), 4);
    }

    // Duplicating a pair whose RAW file has gone meanwhile copies the photo,
    // then stops with one alert.
    void duplicateStopsAtTheFirstFailure()
    {
        const QString folder = TestFiles::createFolderWith(m_dir.filePath("dup"), {"IMG_1.JPG", "IMG_1.CR2"}, bytes);
        auto pane = makePane(folder);
        // The item is taken before its CR2 is removed, so it still lists both files.
        const DisplayItem pair = itemNamed(*pane, "IMG_1");
        QVERIFY(QFile::remove(folder + "/IMG_1.CR2"));
        // The spy is made before triggering, and the wait below accepts an emission that has
        // already happened, so a finish that happens straight away is also caught.
        QSignalSpy finished(&pane->fileCommands(), &PaneFileCommands::operationFinished);
        std::unique_ptr<QMenu> menu(pane->contextMenus().itemMenu(pair, pane.get()));
        entry(menu.get(), "Duplicate")->trigger();
        QVERIFY(finished.count() > 0 || finished.wait());
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(!m_errors.first().isEmpty());
        QVERIFY(!pane->fileCommands().isBusy());
        // Only the photo was copied, under the name "IMG_1 1.JPG"; no CR2 copy exists.
        QCOMPARE(TestFiles::entryNames(folder), (QStringList{"IMG_1 1.JPG", "IMG_1.JPG"}));
    }

    // The background menu's "Get Info" shows the pane's folder itself,
    // selected in its parent's file-manager window.
    void backgroundGetInfoRevealsTheFolder()
    {
        // A second connection with its own name holds the fake service, so registering and
        // removing it stays separate from the default session-bus connection.
        QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection);
        QVERIFY(connection.isConnected());
        FakeFileManager fileManager;
        QVERIFY(connection.registerObject(kPath, &fileManager, QDBusConnection::ExportScriptableSlots));
        QVERIFY(connection.registerService(kService));
        // The folder name has a space, so the expected URI has to be fully percent-encoded.
        const QString folder = TestFiles::createFolderWith(m_dir.filePath("Ein Ordner"), {"a.jpg"}, bytes);
        auto pane = makePane(folder);
        std::unique_ptr<QMenu> menu(pane->contextMenus().backgroundMenu(pane.get()));
        entry(menu.get(), "Get Info")->trigger();
        // The D-Bus call arrives through the event loop, so it is polled.
        QTRY_COMPARE(fileManager.calls.size(), 1);
        QCOMPARE(fileManager.calls.first().first, QStringLiteral("ShowItems"));
        // ShowItems with the folder's own URI, so the folder shows selected in its parent, and not
        // ShowFolders.
        QCOMPARE(fileManager.calls.first().second,
                 QStringList{QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)});
        // The service and object are removed, so later tests cannot reach the fake.
        connection.unregisterService(kService);
        connection.unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(kConnection);
    }
};

QTEST_MAIN(PaneMenuActionsTest)
#include "tst_panemenuactions.moc"
