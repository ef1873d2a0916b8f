/*
 * Runs a file list through FileBatchRun, whose Steps callbacks decide per index whether a file is
 * passed over, which encoding to request for it, and how to process it with that encoding's
 * result. The test starts the run, watches statusChanged by file id, waits for finished, and then
 * checks the order of state changes, the processing thread and the final counts.
 */
#include "services/FileBatchRun.h"
#include "support/ImageFixtures.h"

#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using State = FileProcessingStatus::State;

class FileBatchRunTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Encodings may finish in any order, but the sheet sees each file's
    // "processing" and then its outcome, file after file in list order; a
    // file passed over is skipped at once and never processed, and every
    // file's work runs on one worker thread, never the UI thread.
    void statusesFollowTheListOneFileAtATime()
    {
        QTemporaryDir folder;
        QList<FileItem> files;
        // The largest first, so the encodings ahead of it finish before it.
        const QList<int> widths{1600, 40, 0, 30, 0};
        for (int i = 0; i < widths.size(); ++i) {
            const QString path = folder.filePath(QStringLiteral("f%1.jpg").arg(i));
            QVERIFY(widths.at(i) == 0 ? ImageFixtures::makeJpeg(path, 10, 10)
                                      : ImageFixtures::makeJpeg(path, widths.at(i), widths.at(i)));
            files.append(FileItem(path));
        }

        // Filled from the worker thread; the shared_ptr copies captured by the lambda keep the
        // list and its mutex alive for as long as the lambda exists.
        struct Seen
        {
            qsizetype index;
            bool encoded;
            QThread *thread;
        };
        auto seen = std::make_shared<QList<Seen>>();
        auto seenLock = std::make_shared<QMutex>();
        FileBatchRun::Steps steps;
        steps.passesOver = [](qsizetype index) { return index == 2; };
        steps.encodingFor = [files, widths](qsizetype index) -> std::optional<FileImageEncoder::Request> {
            if (widths.at(index) == 0)
                return std::nullopt;
            return FileImageEncoder::Request{files.at(index).path, FileImageEncoder::OutputFormat::jpeg, 0.8, {}};
        };
        steps.process = [seen, seenLock](qsizetype index, const FileBatchRun::Encoding &encoding) {
            const bool encoded = encoding.isValid();
            // A requested encoding that did not yield Encoded returns before recording, so a
            // broken encoding shows up as seen holding fewer than 4 entries.
            if (encoded && !std::holds_alternative<FileImageEncoder::Encoded>(encoding.result()))
                return FileProcessingStatus::failed(QStringLiteral("not encoded"));
            QMutexLocker locker(seenLock.get());
            seen->append({index, encoded, QThread::currentThread()});
            // Index 1 fails on purpose, to check failedCount and the stored message.
            return index == 1 ? FileProcessingStatus::failed(QStringLiteral("write failed"))
                              : FileProcessingStatus::completed();
        };

        FileBatchRun run(files, steps);
        QList<std::pair<qsizetype, State>> changes;
        // statusChanged carries only the id, so a linear search maps it back to the list index.
        connect(&run, &FileBatchRun::statusChanged, this, [&](const QUuid &id) {
            for (qsizetype i = 0; i < files.size(); ++i) {
                if (files.at(i).id == id)
                    changes.append({i, run.status(id).state});
            }
        });
        QSignalSpy finished(&run, &FileBatchRun::finished);
        run.start();
        QVERIFY(run.isRunning());
        // Right after start, index 2 already reads skipped while index 0 is still pending.
        QCOMPARE(run.status(files.at(2).id).state, State::skipped);
        QCOMPARE(run.status(files.at(0).id).state, State::pending);
        QVERIFY(finished.wait(30000));

        // The skipped entry for index 2 is expected in list position, between index 1's outcome
        // and index 3's processing, even though its state already read skipped right after start.
        const QList<std::pair<qsizetype, State>> expected{
            {0, State::processing}, {0, State::completed},  {1, State::processing},
            {1, State::failed},     {2, State::skipped},    {3, State::processing},
            {3, State::completed},  {4, State::processing}, {4, State::completed}};
        QCOMPARE(changes, expected);
        QCOMPARE(seen->size(), 4);
        // Index 2 is absent, and index 4, having a width of 0, was processed without an encoding.
        const QList<qsizetype> order{0, 1, 3, 4};
        const QList<bool> encoded{true, true, true, false};
        for (int i = 0; i < seen->size(); ++i) {
            QCOMPARE(seen->at(i).index, order.at(i));
            QCOMPARE(seen->at(i).encoded, encoded.at(i));
            // Every entry must match the first one's thread, and none may be the test object's
            // thread.
            QCOMPARE(seen->at(i).thread, seen->at(0).thread);
            QVERIFY(seen->at(i).thread != thread());
        }
        // Four files: the skipped one is excluded and the failed one is counted.
        QCOMPARE(run.processedCount(), 4);
        QCOMPARE(run.failedCount(), 1);
        QCOMPARE(run.status(files.at(1).id).message, QStringLiteral("write failed"));
        QVERIFY(run.currentFile().isEmpty());
        QVERIFY(!run.isRunning());
        QVERIFY(run.isFinished());
        QCOMPARE(finished.size(), 1);
    }
};

QTEST_GUILESS_MAIN(FileBatchRunTest)
#include "tst_filebatchrun.moc"
