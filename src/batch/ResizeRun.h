#pragma once

#include "models/FileItem.h"
#include "models/FileProcessingStatus.h"
#include "models/ImageFormat.h"

#include <QFuture>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

// One run of the resize sheet: each image scaled so that its longest edge
// (upright) is at most `maxEdge`, re-encoded as the format asks, and written
// into the target folder. Without overwrite nothing that exists is touched:
// a taken name moves on to "name_resizedN.ext", the name claimed without
// replacing (an item that appears meanwhile moves the run to the next N).
// With overwrite ("Save to same folder") the copy is written completely to a
// hidden file in the target folder and only then renamed over the file of
// the same name, so a failure (a full disk, say) leaves that file as it was.
//
// Phases and threads as in the template run: files are taken one at a time,
// in order, on the run's own worker (status, name, write, outcome); decoding,
// scaling and encoding may run ahead for the next files on a pool as wide as
// the cores within a budget of decoded pixels, and what was done ahead for
// files never reached is dropped unwritten. Every state change is made on the
// UI thread through queued calls to this object. Stop is looked at before
// each file; the file in hand is finished. The run does not belong to a
// sheet: a sheet closed mid-run leaves it to finish, and it deletes itself
// once finished when `autoDelete` is set.
class ResizeRun : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        std::optional<qint64> maxEdge; // absent: keep the size
        double quality = 0.85;
        ImageFormat format = ImageFormat::original;
        bool excludeRawFiles = true;
    };

    ResizeRun(QList<FileItem> files, Settings settings, QString targetFolder, bool overwrite,
              QObject *parent = nullptr);
    // Stops the run and waits for the file in hand.
    ~ResizeRun() override;

    // Marks excluded RAW files skipped and the others pending, and starts.
    void start();
    // Asks the run to end before its next file.
    void stop();
    void setAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }
    // Called on the worker before each file's turn, after the Stop check.
    void setBeforeFileHook(std::function<void(qsizetype)> hook) { m_beforeFile = std::move(hook); }

    const QList<FileItem> &files() const { return m_files; }
    bool isRunning() const { return m_running; }
    bool isFinished() const { return m_finished; }
    const FileStatusMap &statuses() const { return m_statuses; }
    FileProcessingStatus status(const QUuid &fileId) const { return m_statuses.value(fileId); }
    int processedCount() const { return m_processedCount; } // completed and skipped
    int failedCount() const { return m_failedCount; }
    QString currentFile() const { return m_currentFile; }
    QString targetFolder() const { return m_targetFolder; }

    // The name the copy of `file` is meant to get in `folder` before any
    // collision: the file's own name, with the extension of the format it is
    // converted to ("Original" that cannot keep the source's encoding, such
    // as RAW, writes ".jpg").
    static QString destinationFor(const FileItem &file, const QString &folder, ImageFormat format);
    // "a.jpg", then "a_resized1.jpg", "a_resized2.jpg", ...
    static QString collisionName(const QString &destination, int attempt);

    static constexpr qint64 kPixelBudget = 400'000'000;

Q_SIGNALS:
    void statusChanged(const QUuid &fileId);
    void progressChanged();
    void finished();

private:
    struct Shared;
    void work();
    void post(std::function<void(ResizeRun *)> change);

    QList<FileItem> m_files;
    Settings m_settings;
    QString m_targetFolder;
    bool m_overwrite = false;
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
