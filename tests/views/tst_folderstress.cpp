#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneSelectionController.h"
#include "platform/LogSink.h"
#include "state/AppState.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"
#include "views/AssembledWindowTest.h"
#include "views/FileExplorerView.h"
#include "views/explorer/ExplorerGridView.h"
#include "views/explorer/PaneHeaderBar.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {
// Rounds of the stress test; QUORVELA_STRESS_ROUNDS raises it for long runs
// (under the sanitizers, say).
int roundCount()
{
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("QUORVELA_STRESS_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : 3;
}

QByteArray jpegBytes(quint32 seed)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ImageFixtures::photoLike(320, 240, seed).save(&buffer, "JPEG", 85);
    return bytes;
}

// Writes a file in two halves, so readers may find it cut off in between,
// as a file is while a camera import or a copy is still writing it.
void writeInHalves(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(bytes.left(bytes.size() / 2));
    file.flush();
    file.write(bytes.mid(bytes.size() / 2));
}

// Another program changing a folder: one file operation each time the test
// lets it, on a thread of its own, so the operations land while the window's
// listings, thumbnails, facts and preview decodes of the same files run.
// Which files exist at the end follows from the operation count alone.
class FolderChurn
{
public:
    FolderChurn(const QString &folder, int operations, QList<QByteArray> pictures)
        : m_folder(folder), m_operations(operations), m_pictures(std::move(pictures))
    {
        m_thread = std::thread([this] { run(); });
    }
    ~FolderChurn()
    {
        m_stop = true;
        m_steps.release(m_operations);
        m_thread.join();
    }

    // Lets the next operation go.
    void step() { m_steps.release(); }
    bool isDone() const { return m_done.load(); }

private:
    QString path(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    void run()
    {
        for (int i = 0; i < m_operations && !m_stop; ++i) {
            m_steps.acquire();
            operate(i);
        }
        m_done = true;
    }

    // A cycle of five: a new photo; the photo before renamed; a text file; a
    // photo rewritten in place with other bytes; the oldest renamed photo
    // removed. So every photo of the folder is made, read half-written,
    // renamed, rewritten and removed while the window looks at it.
    void operate(int i)
    {
        const QByteArray &picture = m_pictures.at(i % m_pictures.size());
        const QString name = QStringLiteral("new-%1.jpg").arg(i);
        switch (i % 5) {
        case 0:
            writeInHalves(path(name), picture);
            break;
        case 1:
            QFile::rename(path(QStringLiteral("new-%1.jpg").arg(i - 1)), path(QStringLiteral("kept-%1.jpg").arg(i)));
            break;
        case 2:
            writeInHalves(path(QStringLiteral("note-%1.txt").arg(i)), QByteArray(64, 'n'));
            break;
        case 3:
            writeInHalves(path(QStringLiteral("kept-%1.jpg").arg(i - 2)), m_pictures.at((i + 1) % m_pictures.size()));
            break;
        case 4:
            QFile::remove(path(QStringLiteral("kept-%1.jpg").arg(i - 13)));
            break;
        }
    }

    const QString m_folder;
    const int m_operations;
    const QList<QByteArray> m_pictures;
    QSemaphore m_steps;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// The names a pane lists, in its order.
QStringList listedNames(const ExplorerPaneState &state)
{
    QStringList names;
    for (const FileItem &file : state.files())
        names.append(file.name);
    names.sort();
    return names;
}

// The photos in a folder: what a pane lists of what the churn makes (text
// files are not listed).
QStringList photosOnDisk(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
}
} // namespace

// The window entering and leaving folders that are being made, filled,
// renamed into and emptied while it reads them: each step of another
// program's changes lands while the pane's listings, the grid's thumbnails,
// the selected file's facts and the preview's decode are under way. What it
// checks in the end is only what a user sees once the folder is still: the
// pane lists exactly the files on disk. The interesting failures are the
// ones the sanitizers report along the way.
class FolderStressTest : public AssembledWindowTest
{
    Q_OBJECT
private:
    // Operations on a folder's files per round, and how many of them pass
    // between leaving the folder and entering it again.
    static constexpr int kOperations = 60;
    static constexpr int kLeaveEvery = 12;

    QList<QByteArray> m_pictures;

    FileExplorerView &left() const { return *pane(PaneIdentifier::left); }

    // Waits until the pane has listed `folder` and it shows `name` there.
    bool showsEntry(const QString &folder, const QString &name)
    {
        return QTest::qWaitFor(
            [&] {
                const ExplorerPaneState &state = left().state();
                return state.path() == folder && !state.isLoading() && listedNames(state).contains(name);
            },
            20000);
    }

    // Enters the sub-folder `name` of the pane's folder as a user does: the
    // arrow keys select it (folders come first, and it is the only one),
    // Return opens it.
    bool enter(const QString &parent, const QString &name)
    {
        if (!showsEntry(parent, name))
            return false;
        FileExplorerView &shown = left();
        shown.gridView().setFocus();
        press(Qt::Key_Right);
        const QSet<FileItem> &selection = shown.state().selection();
        if (selection.size() != 1 || selection.begin()->name != name)
            return false;
        press(Qt::Key_Return);
        return shown.state().path() == parent + QLatin1Char('/') + name;
    }

    // Leaves the folder with the pane's parent button.
    void leave()
    {
        QToolButton *parent = left().headerBar().parentButton();
        QVERIFY(parent && parent->isVisible());
        QTest::mouseClick(parent, Qt::LeftButton);
    }

    // Walks the selection through the folder's files, so the facts and the
    // preview follow it, one key per operation of the churn.
    void browseWhileChanging(FolderChurn &churn, const QString &parent, const QString &name)
    {
        const QString folder = parent + QLatin1Char('/') + name;
        for (int step = 0; !churn.isDone(); ++step) {
            churn.step();
            if (step % kLeaveEvery == kLeaveEvery - 1) {
                leave();
                QCoreApplication::processEvents();
                QVERIFY2(enter(parent, name), qPrintable(QStringLiteral("could not enter %1 again").arg(name)));
                continue;
            }
            // Eight steps right, eight back, and again.
            press((step / 8) % 2 == 0 ? Qt::Key_Right : Qt::Key_Left);
            QCoreApplication::processEvents();
            QVERIFY(left().state().path() == folder);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        LogSink::setSink([](const LogRecord &) {});
        for (quint32 seed = 1; seed <= 4; ++seed)
            m_pictures.append(jpegBytes(seed));
    }

    void init()
    {
        QVERIFY(m_dir.isValid());
        makeAppState();
        m_appState->preferencesState().setLayoutMode(LayoutMode::explorerPreviewRight);
    }

    void cleanup() { closeWindowAndState(); }

    void enteringAndLeavingChangingFoldersEndsWithTheirFilesListed()
    {
        const QString root = TestFiles::createFolder(m_dir.filePath(QStringLiteral("card")));
        for (int i = 0; i < 3; ++i)
            TestFiles::createFile(root + QStringLiteral("/root-%1.jpg").arg(i), m_pictures.at(i));
        QVERIFY(showWindow(root, {}, {}));

        for (int round = 0; round < roundCount(); ++round) {
            // The same name every round: each folder is made anew where the
            // one before was removed, with files of the same names.
            const QString name = QStringLiteral("shoot");
            const QString folder = root + QLatin1Char('/') + name;
            QVERIFY(QDir().mkdir(folder));
            for (int i = 0; i < 4; ++i)
                TestFiles::createFile(folder + QStringLiteral("/first-%1.jpg").arg(i), m_pictures.at(i));
            QVERIFY2(enter(root, name),
                     qPrintable(QStringLiteral("round %1: could not enter the new folder").arg(round)));
            {
                FolderChurn churn(folder, kOperations, m_pictures);
                browseWhileChanging(churn, root, name);
                if (QTest::currentTestFailed())
                    return;
            }
            // Once the folder is still, the pane shows what is in it.
            QTRY_VERIFY2_WITH_TIMEOUT(
                listedNames(left().state()) == photosOnDisk(folder),
                qPrintable(QStringLiteral("round %1: listed %2, on disk %3, watching %4")
                               .arg(round)
                               .arg(listedNames(left().state()).join(u' '), photosOnDisk(folder).join(u' '),
                                    m_appState->directoryWatcher().watchedDirectories().join(u' '))),
                20000);

            // The folder goes while the pane still shows it every other
            // round, and after the pane has left it otherwise.
            if (round % 2 == 0)
                leave();
            QVERIFY(QDir(folder).removeRecursively());
            if (round % 2 == 1)
                leave();
            QTRY_VERIFY_WITH_TIMEOUT(left().state().path() == root && !left().state().isLoading() &&
                                         !listedNames(left().state()).contains(name),
                                     20000);
        }
    }
};

QTEST_MAIN(FolderStressTest)
#include "tst_folderstress.moc"
