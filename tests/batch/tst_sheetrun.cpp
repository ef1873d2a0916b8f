#include "batch/SheetRun.h"
#include "support/FakeItems.h"

#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A run over two files whose work waits for a permit of `gate` each.
FileBatchRun *gatedRun(const std::shared_ptr<QSemaphore> &gate, QObject *owner)
{
    FileBatchRun::Steps steps;
    steps.process = [gate](qsizetype, const FileBatchRun::Encoding &) {
        gate->acquire();
        return FileProcessingStatus::completed();
    };
    return new FileBatchRun({FakeItems::item(QStringLiteral("a.jpg")), FakeItems::item(QStringLiteral("b.jpg"))}, steps,
                            owner);
}

} // namespace

class SheetRunTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The sheet closed mid-run: the run finishes its files and then deletes
    // itself; until then it stays with its owner.
    void aRunGoingOnOutlivesTheSheetAndThenDeletesItself()
    {
        QObject application;
        auto gate = std::make_shared<QSemaphore>();
        QPointer<FileBatchRun> run = gatedRun(gate, &application);
        {
            SheetRun sheet;
            sheet.start(run);
            QVERIFY(sheet.isProcessing());
            QVERIFY(sheet.isInHand());
        }
        QVERIFY(run);
        QVERIFY(!run->isFinished());
        gate->release(2);
        QTRY_VERIFY(run.isNull());
    }

    // Start and end are told as state changes, progress as run changes; a
    // new run takes the place of the finished one, and a finished run goes
    // with the sheet.
    void followsOneRunAfterAnother()
    {
        QObject application;
        auto gate = std::make_shared<QSemaphore>(4);
        QPointer<FileBatchRun> first = gatedRun(gate, &application);
        QPointer<FileBatchRun> second = gatedRun(gate, &application);
        {
            SheetRun sheet;
            QSignalSpy states(&sheet, &SheetRun::stateChanged);
            QSignalSpy changes(&sheet, &SheetRun::runChanged);
            QVERIFY(!sheet.isComplete());
            QCOMPARE(sheet.processedCount(), 0);
            sheet.start(first);
            QCOMPARE(states.count(), 1);
            QTRY_VERIFY(sheet.isComplete());
            QCOMPARE(states.count(), 2);
            QVERIFY(changes.count() > 2);
            QVERIFY(!sheet.isInHand());
            QVERIFY(!sheet.isProcessing());
            QCOMPARE(sheet.processedCount(), 2);
            QCOMPARE(sheet.failedCount(), 0);

            sheet.start(second);
            QVERIFY(first.isNull());
            QCOMPARE(sheet.get(), second.data());
            QVERIFY(sheet.isComplete()); // stays set
            QTRY_VERIFY(second->isFinished());
        }
        QVERIFY(second.isNull());
    }
};

QTEST_MAIN(SheetRunTest)
#include "tst_sheetrun.moc"
