#include "services/FileOperationQueue.h"
#include "state/TransferActivity.h"

#include "platform/LogSink.h"
#include "support/TestFiles.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

// How far the explorer's file work has got: the worker counts the items done
// after each one, and the activity the panes show keeps the count for each
// pane.
class FileOperationProgressTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString folder(const QString &name, const QStringList &entries)
    {
        return TestFiles::createFolderWith(m_dir.filePath(name), entries,
                                           [](const QString &file) { return file.toUtf8(); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        LogSink::setSink([](const LogRecord &) {});
        QVERIFY(m_dir.isValid());
    }

    // Each finished item is counted once, in order, on the worker; a batch
    // that stops counts only what it did.
    void theWorkerCountsTheItemsDone_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QList<int>>("counts");
        QTest::newRow("copy") << "copy" << QList<int>{1, 2, 3};
        QTest::newRow("move") << "move" << QList<int>{1, 2, 3};
        QTest::newRow("trash") << "trash" << QList<int>{1, 2, 3};
        QTest::newRow("stops at a missing source") << "broken" << QList<int>{1};
    }
    void theWorkerCountsTheItemsDone()
    {
        QFETCH(QString, operation);
        QFETCH(QList<int>, counts);
        const QString from = folder(operation + "-from", {"a.jpg", "b.jpg", "c.jpg"});
        const QString to = folder(operation + "-to", {});
        QStringList paths{from + "/a.jpg", from + "/b.jpg", from + "/c.jpg"};
        if (operation == QLatin1String("broken"))
            paths[1] = from + "/gone.jpg";

        FileSystemService service;
        FileOperationQueue queue(service);
        QMutex mutex;
        QList<int> seen;
        const QThread *uiThread = QThread::currentThread();
        bool onWorker = true;
        auto count = [&](int done) {
            QMutexLocker lock(&mutex);
            seen.append(done);
            onWorker = onWorker && QThread::currentThread() != uiThread;
        };
        if (operation == QLatin1String("trash")) {
            QVERIFY(queue.moveToTrash(paths, count).result().ok());
        } else {
            const auto result = queue
                                    .transfer(paths, to, operation == QLatin1String("move"),
                                              FileSystemService::ConflictResolution::keepBoth, count)
                                    .result();
            QCOMPARE(result.ok(), operation != QLatin1String("broken"));
        }
        QCOMPARE(seen, counts);
        QVERIFY(onWorker);
    }

    // The count a pane shows: it never goes back or past the total, it is
    // dropped once the work has ended, and a pane takes one piece of work at
    // a time.
    void theActivityKeepsOnePaneCount()
    {
        TransferActivity activity;
        QVERIFY(!activity.isAnyBusy());
        QVERIFY(activity.begin(PaneIdentifier::right, TransferActivity::Kind::move, 3));
        QVERIFY(!activity.begin(PaneIdentifier::right, TransferActivity::Kind::copy, 1));
        QVERIFY(activity.isBusy(PaneIdentifier::right));
        QVERIFY(!activity.isBusy(PaneIdentifier::left));
        QCOMPARE(TransferActivity::text(*activity.progress(PaneIdentifier::right)),
                 QStringLiteral("Moving… 0 of 3 done"));
        activity.advance(PaneIdentifier::right, 2);
        activity.advance(PaneIdentifier::right, 1);
        QCOMPARE(activity.progress(PaneIdentifier::right)->done, 2);
        activity.advance(PaneIdentifier::right, 7);
        QCOMPARE(TransferActivity::text(*activity.progress(PaneIdentifier::right)),
                 QStringLiteral("Moving… 3 of 3 done"));
        activity.end(PaneIdentifier::right);
        activity.advance(PaneIdentifier::right, 1);
        QVERIFY(!activity.isAnyBusy());
        QVERIFY(activity.begin(PaneIdentifier::left, TransferActivity::Kind::undo, 0));
        QCOMPARE(TransferActivity::text(*activity.progress(PaneIdentifier::left)), QStringLiteral("Undoing…"));
    }
};

QTEST_GUILESS_MAIN(FileOperationProgressTest)
#include "tst_fileoperationprogress.moc"
