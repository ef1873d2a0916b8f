#pragma once

#include "services/FileBatchRun.h"

#include <QDateTime>
#include <QMap>

#include <optional>

class ExifToolService;

// One batch of the Edit Metadata sheet: for each file in order, the field
// edits (one exiftool command), then at most one date action (another
// command), each command on that file alone, so each file keeps its own
// outcome and error text. A file whose fields were written and whose date
// action then fails stays failed; nothing is undone.
//
// The file loop runs on the run's own worker and waits for each exiftool
// command (see FileBatchRun for threads, order and Stop). The run does not
// belong to the sheet and may delete itself once finished (`setAutoDelete`).
class MetadataRun : public FileBatchRun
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

    // The outcome of one file under `plan`, run through `exifTool` on the
    // calling thread: absent on success, else the failure's text.
    static std::optional<QString> applyToFile(const QString &path, const Plan &plan, ExifToolService &exifTool);
};
