/*
 * Fills the search facts in one pass over the index. Each photo or RAW file's facts come from this
 * fill, the previous fill or a fresh read, and are cached by path, size and modification time.
 * Those with a camera model or ISO value become search entries. entriesFor rebuilds the entries
 * for a new index from facts by path, without reading.
 */
#include "services/SearchFacts.h"

#include "services/MetadataService.h"
#include "utilities/SearchText.h"

namespace {
// Null when the facts hold neither a camera model nor an ISO value, since such an entry could
// match no query.
std::optional<SearchFacts::Entry> entryOf(qsizetype index, const FileMetadata &facts)
{
    SearchFacts::Entry entry;
    entry.entry = index;
    if (facts.cameraModel)
        entry.modelKey = SearchText::key(*facts.cameraModel);
    if (facts.iso)
        entry.isoText = QString::number(*facts.iso);
    if (entry.modelKey.isEmpty() && entry.isoText.isEmpty())
        return std::nullopt;
    return entry;
}
} // namespace

std::optional<SearchFacts> SearchFacts::read(const QList<FileItem> &files,
                                             const QHash<FileCacheKey, std::optional<FileMetadata>> &previous,
                                             const std::function<bool()> &stillWanted)
{
    SearchFacts result;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const FileItem &file = files.at(i);
        if (!isImage(file.fileType))
            continue;
        // Checked per image before its read, so a cancelled fill stops within one file.
        if (!stillWanted())
            return std::nullopt;
        const FileCacheKey key = FileCacheKey::of(file.path);
        if (key.size < 0)
            continue; // gone since it was listed
        std::optional<FileMetadata> facts;
        // The same file twice (both panes on one folder) is read once.
        if (const auto known = result.byKey.constFind(key); known != result.byKey.constEnd())
            facts = *known;
        else if (const auto old = previous.constFind(key); old != previous.constEnd())
            facts = *old;
        else
            facts = MetadataService::readImageProperties(file.path);
        // Failed reads are kept too, as nullopt, so the next fill reuses them instead of reading
        // again.
        result.byKey.insert(key, facts);
        if (!facts)
            continue;
        result.byPath.insert(file.path, *facts);
        // The entry number is the position in `files`, counting non-images, so it lines up with
        // the index built from that list.
        if (auto entry = entryOf(i, *facts))
            result.entries.push_back(std::move(*entry));
    }
    return result;
}

std::vector<SearchFacts::Entry> SearchFacts::entriesFor(const QList<FileItem> &files,
                                                        const QHash<QString, FileMetadata> &byPath)
{
    std::vector<Entry> entries;
    if (byPath.isEmpty())
        return entries;
    for (qsizetype i = 0; i < files.size(); ++i)
        if (const auto facts = byPath.constFind(files.at(i).path); facts != byPath.constEnd())
            if (auto entry = entryOf(i, *facts))
                entries.push_back(std::move(*entry));
    return entries;
}
