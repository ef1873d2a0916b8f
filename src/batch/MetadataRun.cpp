#include "batch/MetadataRun.h"

#include "batch/MetadataAdjustmentModel.h"
#include "services/ExifToolService.h"

#include <QtConcurrent>

MetadataRun::MetadataRun(QList<FileItem> files, Plan plan, ExifToolService &exifTool, QObject *parent)
    : QObject(parent), m_files(std::move(files)), m_plan(std::move(plan)), m_exifTool(exifTool),
      m_cancelled(std::make_shared<std::atomic<bool>>(false))
{
    m_thread.setMaxThreadCount(1);
}

MetadataRun::~MetadataRun()
{
    *m_cancelled = true;
    m_thread.waitForDone();
}

std::optional<QString> MetadataRun::applyToFile(const QString &path, const Plan &plan, ExifToolService &exifTool)
{
    // Asked to move every date by the first image's offset, but that date
    // could not be read: changing nothing and calling it done would be a lie.
    if (plan.adjustRelativeToFirst && !plan.relativeOffset && !plan.setSpecificDateTime && !plan.setDateOnly)
        return MetadataAdjustmentModel::noFirstDateMessage();
    try {
        if (!plan.edits.isEmpty())
            exifTool.writeFields(path, plan.edits).waitForFinished();
        if (plan.setSpecificDateTime)
            exifTool.setDates(path, plan.specificDateTime).waitForFinished();
        else if (plan.setDateOnly)
            exifTool.setDateOnly(path, plan.specificDate).waitForFinished();
        else if (plan.adjustRelativeToFirst && plan.relativeOffset && *plan.relativeOffset != 0)
            exifTool.adjustDates(path, *plan.relativeOffset).waitForFinished();
        else if (plan.adjustTimeEnabled && plan.timeOffset != 0)
            exifTool.adjustDates(path, plan.timeOffset).waitForFinished();
    } catch (const ExifToolError &error) {
        return error.errorDescription();
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
    return std::nullopt;
}

void MetadataRun::start()
{
    if (m_started)
        return;
    m_started = true;
    m_running = true;
    for (const FileItem &file : m_files)
        m_statuses.insert(file.id, FileProcessingStatus::pending());
    Q_EMIT progressChanged();
    QtConcurrent::run(&m_thread, [this] { work(); });
}

void MetadataRun::stop()
{
    *m_cancelled = true;
    if (m_running) {
        m_running = false;
        Q_EMIT progressChanged();
    }
}

void MetadataRun::post(std::function<void(MetadataRun *)> change)
{
    QMetaObject::invokeMethod(
        this, [this, change = std::move(change)] { change(this); }, Qt::QueuedConnection);
}

void MetadataRun::work()
{
    const std::shared_ptr<std::atomic<bool>> cancelled = m_cancelled;
    for (qsizetype index = 0; index < m_files.size(); ++index) {
        if (*cancelled)
            break;
        if (m_beforeFile)
            m_beforeFile(index);
        const FileItem &file = m_files.at(index);
        const QUuid id = file.id;
        const QString name = file.name;
        post([id, name](MetadataRun *run) {
            run->m_statuses.insert(id, FileProcessingStatus::processing());
            run->m_currentFile = name;
            Q_EMIT run->statusChanged(id);
            Q_EMIT run->progressChanged();
        });
        const std::optional<QString> failure = applyToFile(file.path, m_plan, m_exifTool);
        post([id, failure](MetadataRun *run) {
            if (failure) {
                run->m_statuses.insert(id, FileProcessingStatus::failed(*failure));
                ++run->m_failedCount;
            } else {
                run->m_statuses.insert(id, FileProcessingStatus::completed());
                ++run->m_processedCount;
            }
            Q_EMIT run->statusChanged(id);
            Q_EMIT run->progressChanged();
        });
    }
    post([](MetadataRun *run) {
        run->m_currentFile.clear();
        run->m_running = false;
        run->m_finished = true;
        Q_EMIT run->progressChanged();
        Q_EMIT run->finished();
        if (run->m_autoDelete)
            run->deleteLater();
    });
}
