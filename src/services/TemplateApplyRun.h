#pragma once

#include "models/FileProcessingStatus.h"
#include "models/Template.h"
#include "services/TemplateService.h"

#include <QFuture>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

class ExifToolService;

// One application of a template to the rows of its organisation preview:
// copies (re-encoded when the template resizes) below the output folder,
// renamed and organised as previewed, then adjusted by exiftool when the
// template asks. Sources are never written, moved or deleted, and nothing
// that exists is ever replaced.
//
// Phases and threads: the rows are worked one at a time, in order, on the
// run's own worker thread: status "processing", the folder, the name, the
// existence test, the write, the metadata step, the outcome. Only decoding,
// scaling and encoding may run ahead, for the next rows, on a pool as wide as
// the cores and within a budget of decoded pixels; what was done ahead for
// rows never reached is dropped. Every change of the run's state is made on
// the UI thread, in order, through queued calls to this object (so a run
// whose owner is gone reports to no one). Stop is looked at before each row:
// the row in hand completes, the rest stay pending, and the run ends with
// finished() as usual.
class TemplateApplyRun : public QObject
{
    Q_OBJECT
public:
    TemplateApplyRun(QList<TemplateService::OrganizationPreview> previews, Template templateValue,
                     ExifToolService &exifTool, QObject *parent = nullptr);
    // Stops the run and waits for the row in hand.
    ~TemplateApplyRun() override;

    // Marks every row pending and starts; a run starts once.
    void start();
    // Asks the run to end before its next row.
    void stop();

    // Called on the worker before each row's turn, after the Stop check; for
    // tests that need to act at a given row.
    void setBeforeRowHook(std::function<void(qsizetype row)> hook) { m_beforeRow = std::move(hook); }

    bool isRunning() const { return m_running; }
    bool isFinished() const { return m_finished; }
    const FileStatusMap &statuses() const { return m_statuses; }
    FileProcessingStatus status(const QUuid &fileId) const { return m_statuses.value(fileId); }
    int processedCount() const { return m_processedCount; } // completed and skipped
    int failedCount() const { return m_failedCount; }
    QString currentFile() const { return m_currentFile; }

    // The text of a row whose destination lies outside the output folder.
    static QString invalidDestinationMessage() { return QStringLiteral("Invalid destination folder."); }
    // The destination a row is written to: the previewed file, with the
    // extension of the format the template converts to (an excluded RAW file
    // keeps its own; "Original" that cannot keep the source's encoding writes
    // ".jpg").
    static QString destinationFor(const TemplateService::OrganizationPreview &preview, const Template &templateValue);
    // Whether the row's file is re-encoded rather than copied byte for byte.
    static bool reencodes(const FileItem &item, const Template &templateValue);

    // Decoded pixels allowed in flight ahead of the row in hand: about 16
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
    void post(std::function<void(TemplateApplyRun *)> change);

    QList<TemplateService::OrganizationPreview> m_previews;
    Template m_template;
    ExifToolService &m_exifTool;
    std::shared_ptr<Shared> m_shared;
    QThreadPool m_rowThread;
    QFuture<void> m_work;
    std::function<void(qsizetype)> m_beforeRow;

    FileStatusMap m_statuses;
    int m_processedCount = 0;
    int m_failedCount = 0;
    QString m_currentFile;
    bool m_running = false;
    bool m_finished = false;
    bool m_started = false;
};
