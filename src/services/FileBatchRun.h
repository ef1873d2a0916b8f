#pragma once

#include "models/FileItem.h"
#include "models/FileProcessingStatus.h"
#include "platform/imaging/FileImageEncoder.h"

#include <QFuture>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

// One batch run over a list of files that a sheet follows: every file is
// `pending` from the start, `processing` at its turn, then `completed`,
// `skipped` or `failed` with its text; `processedCount` counts completed and
// skipped files, `failedCount` failed ones.
//
// Phases and threads: the files are taken one at a time, in list order, on
// the run's own worker thread: status "processing", the file's own work
// (existence test, write, metadata step), the outcome. Only image decoding,
// scaling and encoding may run ahead, for the next files, on a pool as wide
// as the cores and within a budget of decoded pixels; the work step of a file
// waits for its encoding, and what was done ahead for files never reached is
// dropped unwritten. Every change of the run's state is made on the UI
// thread, in order, through queued calls to this object, so a run whose
// object is gone reports to no one. Stop is looked at before each file: the
// file in hand completes, the rest stay pending, and the run ends with
// finished() as usual.
//
// What a run does with each file comes from its `Steps`, which are called on
// the worker and must own what they use: the run object may be a subclass
// that is already partly destroyed while the destructor waits for the file
// in hand.
class FileBatchRun : public QObject
{
    Q_OBJECT
public:
    using Encoding = QFuture<FileImageEncoder::Result>;

    struct Steps
    {
        // Files marked skipped at the start and passed over at their turn,
        // without ever being `processing`. Absent: none.
        std::function<bool(qsizetype index)> passesOver;
        // The image encoding a file needs, if any; it may run ahead of the
        // file's turn. Absent: no file is encoded.
        std::function<std::optional<FileImageEncoder::Request>(qsizetype index)> encodingFor;
        // The file's work at its turn, given its encoding (not valid when
        // `encodingFor` asked for none); the outcome is its new status.
        std::function<FileProcessingStatus(qsizetype index, const Encoding &encoding)> process;
    };

    FileBatchRun(QList<FileItem> files, Steps steps, QObject *parent = nullptr);
    // Stops the run and waits for the file in hand.
    ~FileBatchRun() override;

    // Marks the files pending (or skipped, when passed over) and starts; a
    // run starts once.
    void start();
    // Asks the run to end before its next file.
    void stop();
    void setAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }
    // Called on the worker before each file's turn, after the Stop check;
    // for tests that need to act at a given file.
    void setBeforeFileHook(std::function<void(qsizetype)> hook) { m_beforeFile = std::move(hook); }

    const QList<FileItem> &files() const { return m_files; }
    bool isRunning() const { return m_running; }
    bool isFinished() const { return m_finished; }
    const FileStatusMap &statuses() const { return m_statuses; }
    FileProcessingStatus status(const QUuid &fileId) const { return m_statuses.value(fileId); }
    int processedCount() const { return m_processedCount; } // completed and skipped
    int failedCount() const { return m_failedCount; }
    QString currentFile() const { return m_currentFile; }

    // Decoded pixels allowed in flight ahead of the file in hand: about 16
    // 24-megapixel photos, a few hundred megabytes at the reduced decode
    // scales a resize uses.
    static constexpr qint64 kPixelBudget = 400'000'000;

Q_SIGNALS:
    void statusChanged(const QUuid &fileId);
    void progressChanged();
    void finished();

private:
    struct Shared;
    void work();
    void post(std::function<void(FileBatchRun *)> change);
    bool passesOver(qsizetype index) const { return m_steps.passesOver && m_steps.passesOver(index); }

    QList<FileItem> m_files;
    Steps m_steps;
    std::shared_ptr<Shared> m_shared;
    QThreadPool m_fileThread;
    std::function<void(qsizetype)> m_beforeFile;

    FileStatusMap m_statuses;
    int m_processedCount = 0;
    int m_failedCount = 0;
    QString m_currentFile;
    bool m_running = false;
    bool m_finished = false;
    bool m_started = false;
    bool m_autoDelete = false;
};
