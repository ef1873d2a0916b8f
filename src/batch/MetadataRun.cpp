#include "batch/MetadataRun.h"

#include "batch/MetadataAdjustmentModel.h"
#include "services/ExifToolService.h"

namespace {

// The steps own copies of what they use: the worker may outlive this object's
// own members while the run is destroyed.
FileBatchRun::Steps metadataSteps(const QList<FileItem> &files, const MetadataRun::Plan &plan,
                                  ExifToolService &exifTool)
{
    FileBatchRun::Steps steps;
    steps.process = [files, plan, &exifTool](qsizetype index, const FileBatchRun::Encoding &) {
        if (const std::optional<QString> failure = MetadataRun::applyToFile(files.at(index).path, plan, exifTool))
            return FileProcessingStatus::failed(*failure);
        return FileProcessingStatus::completed();
    };
    return steps;
}

} // namespace

MetadataRun::MetadataRun(QList<FileItem> files, Plan plan, ExifToolService &exifTool, QObject *parent)
    : FileBatchRun(files, metadataSteps(files, plan, exifTool), parent)
{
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
