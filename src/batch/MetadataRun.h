#pragma once

#include "models/FileItem.h"
#include "models/FileProcessingStatus.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

class ExifToolService;

// One batch of the Edit Metadata sheet: for each file in order, the field
// edits (one exiftool command), then at most one date action (another
// command), each command on that file alone, so each file keeps its own
// outcome and error text. A file whose fields were written and whose date
// action then fails stays failed; nothing is undone.
//
// The file loop runs on the run's own worker and waits for each exiftool
// command; every state change is made on the UI thread through queued calls
// to this object. Stop is looked at before each file. The run does not belong
// to the sheet and may delete itself once finished (`setAutoDelete`).
class MetadataRun : public QObject
{
    Q_OBJECT
public:
    struct Plan
    {
        QMap<QString, QString> edits; // non-empty edits only
        bool setSpecificDateTime = false;
        QDateTime specificDateTime;
        bool setDateOnly = false;
        QDateTime specificDate;
        bool adjustRelativeToFirst = false;
        std::optional<qint64> relativeOffset; // absent: the first date was not read
        bool adjustTimeEnabled = false;
        qint64 timeOffset = 0;
    };

    MetadataRun(QList<FileItem> files, Plan plan, ExifToolService &exifTool, QObject *parent = nullptr);
    ~MetadataRun() override;

    void start();
    void stop();
    void setAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }
    void setBeforeFileHook(std::function<void(qsizetype)> hook) { m_beforeFile = std::move(hook); }

    const QList<FileItem> &files() const { return m_files; }
    bool isRunning() const { return m_running; }
    bool isFinished() const { return m_finished; }
    const FileStatusMap &statuses() const { return m_statuses; }
    FileProcessingStatus status(const QUuid &fileId) const { return m_statuses.value(fileId); }
    int processedCount() const { return m_processedCount; }
    int failedCount() const { return m_failedCount; }
    QString currentFile() const { return m_currentFile; }

    // The outcome of one file under `plan`, run through `exifTool` on the
    // calling thread: absent on success, else the failure's text.
    static std::optional<QString> applyToFile(const QString &path, const Plan &plan, ExifToolService &exifTool);

Q_SIGNALS:
    void statusChanged(const QUuid &fileId);
    void progressChanged();
    void finished();

private:
    void work();
    void post(std::function<void(MetadataRun *)> change);

    QList<FileItem> m_files;
    Plan m_plan;
    ExifToolService &m_exifTool;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    QThreadPool m_thread;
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
