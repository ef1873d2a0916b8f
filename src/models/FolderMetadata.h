#pragma once

#include "models/AnalysisResult.h"
#include "models/FileMetadata.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// File facts of one "index.md" entry.
struct FileInfo
{
    QString filename;
    qint64 size = 0;
    std::optional<QDateTime> modifiedDate;
    std::optional<std::pair<qint64, qint64>> dimensions; // width, height
};

// What a folder's "index.md" holds for one image.
struct ImageEntry
{
    std::optional<AnalysisResult> analysis;
    std::optional<FileMetadata> exifMetadata;
    FileInfo fileInfo;
    // Fact lines read from the file that the reader does not interpret (date
    // taken, settings), written back as they were so a save for another image
    // never drops them.
    QStringList keptExifLines;
};

// The content of one folder's "index.md": entries keyed by the image's path
// (the folder's path with the file name appended).
struct FolderMetadata
{
    QHash<QString, ImageEntry> imageEntries;
    QDateTime lastUpdated;
};
