#pragma once

#include "models/FileItem.h"
#include "models/FileMetadata.h"
#include "services/FileCacheKey.h"

#include <QHash>
#include <QList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The image facts the palette's file search matches besides names: the
// camera model and the ISO value of the photo and RAW files of the index.
//
// A fill reads them off the UI thread through the image layer, one file after
// another, and reuses the facts of every file whose path, size and
// modification time are unchanged since the previous fill, so re-indexing a
// folder after a change reads only what changed.
struct SearchFacts
{
    // The facts of one index entry, as the search compares them.
    struct Entry
    {
        qsizetype entry = 0; // its number in the index
        QString modelKey;    // the camera model as a search key; empty when unknown
        QString isoText;     // the ISO value in decimal; empty when unknown
    };

    // What a fill read, by cache key; absent for files that are not images.
    QHash<FileCacheKey, std::optional<FileMetadata>> byKey;
    // The facts of the indexed files that have any, by path.
    QHash<QString, FileMetadata> byPath;
    // Entries with a camera model or an ISO value, in index order.
    std::vector<Entry> entries;

    // Reads the facts of `files` (in index order). `previous` supplies facts
    // of unchanged files. Returns nothing as soon as `stillWanted` says no.
    static std::optional<SearchFacts> read(const QList<FileItem> &files,
                                           const QHash<FileCacheKey, std::optional<FileMetadata>> &previous,
                                           const std::function<bool()> &stillWanted);
    // The search entries for `files` from facts by path (facts set by hand).
    static std::vector<Entry> entriesFor(const QList<FileItem> &files, const QHash<QString, FileMetadata> &byPath);
};
