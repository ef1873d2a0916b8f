/*
 * Turns a folder's files into display items. Outside the combined filter each file becomes a
 * single, in the given order. Under it, each photo joins the RAW with the same base name, case
 * ignored, into a pair; everything else stays single, and the result is ordered folders first,
 * then by name.
 */
#include "views/explorer/PairingStandIn.h"

#include "models/FileOrdering.h"
#include "utilities/Uuid.h"

#include <QFileInfo>

#include <algorithm>

QList<DisplayItem> createDisplayItemsStandIn(const QList<FileItem> &items, FileTypeFilter filter)
{
    QList<DisplayItem> result;
    // Outside the combined filter nothing is paired or sorted.
    if (filter != FileTypeFilter::combined) {
        for (const FileItem &item : items)
            result.append(DisplayItem::single(item));
        return result;
    }
    // Keyed by lowercased complete base name, so IMG_1.CR2 and img_1.jpg share the key img_1. A
    // later RAW with the same key replaces an earlier one, which then stays single.
    QHash<QString, FileItem> raws;
    for (const FileItem &item : items)
        if (item.fileType == FileType::raw)
            raws.insert(QFileInfo(item.name).completeBaseName().toLower(), item);
    QSet<QString> paired;
    for (const FileItem &item : items) {
        if (item.fileType != FileType::photo)
            continue;
        const QString key = QFileInfo(item.name).completeBaseName().toLower();
        const auto raw = raws.constFind(key);
        // A RAW that is already paired is skipped, so a second photo with the same base name stays
        // single.
        if (raw == raws.constEnd() || paired.contains(raw->path))
            continue;
        result.append(DisplayItem::pair(FilePair{makeUuid(), item, raw.value()}));
        paired.insert(item.path);
        paired.insert(raw->path);
    }
    for (const FileItem &item : items)
        if (!paired.contains(item.path))
            result.append(DisplayItem::single(item));
    // Stable, so items whose names compare equal keep their order from above, with pairs before
    // leftover singles.
    std::stable_sort(result.begin(), result.end(), [](const DisplayItem &a, const DisplayItem &b) {
        const bool aFolder = a.singleItem() && a.singleItem()->isDirectory;
        const bool bFolder = b.singleItem() && b.singleItem()->isDirectory;
        if (aFolder != bFolder)
            return aFolder;
        return compareNames(a.displayName(), b.displayName()) < 0;
    });
    return result;
}
