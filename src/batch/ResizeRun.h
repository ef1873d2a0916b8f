#pragma once

#include "models/ImageFormat.h"
#include "services/FileBatchRun.h"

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
// Excluded RAW files are skipped from the start and never processed. The
// file at its turn takes its name and is written on the run's worker, one at
// a time in order, while the encodings of the next files may go ahead (see
// FileBatchRun). The run does not belong to a sheet: a sheet closed mid-run
// leaves it to finish, and it deletes itself once finished when `autoDelete`
// is set.
class ResizeRun : public FileBatchRun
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

    // The name the copy of `file` is meant to get in `folder` before any
    // collision: the file's own name, with the extension of the format it is
    // converted to ("Original" that cannot keep the source's encoding, such
    // as RAW, writes ".jpg").
    static QString destinationFor(const FileItem &file, const QString &folder, ImageFormat format);
    // "a.jpg", then "a_resized1.jpg", "a_resized2.jpg", ...
    static QString collisionName(const QString &destination, int attempt);
};
