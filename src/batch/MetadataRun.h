#pragma once

#include "services/FileBatchRun.h"

#include <QDateTime>
#include <QMap>

#include <optional>

class ExifToolService;

// One batch of the Edit Metadata sheet: for each file in order, the field
// edits and at most one date action. Edits with a time shift are one exiftool
// command, so the file is rewritten once and a failure leaves it as it was;
// edits with a date to set are two commands (fields first), and a file whose
// fields were written and whose date action then fails stays failed with
// nothing undone. Every command is on that file alone, so each file keeps
// its own outcome and error text.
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
