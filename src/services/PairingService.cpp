#include "services/PairingService.h"

#include "models/FileOrdering.h"
#include "utilities/Uuid.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {
bool isFolderItem(const DisplayItem &item)
{
    const FileItem *single = item.singleItem();
    return single && single->isDirectory;
}
}

PairingService::PairingService(QObject *parent)
    : QObject(parent)
{
}

const QStringList &PairingService::rawSuffixes()
{
    static const QStringList suffixes{QStringLiteral("_RAW"), QStringLiteral("-RAW"), QStringLiteral("_raw"),
                                      QStringLiteral("-raw"), QStringLiteral("_R"),   QStringLiteral("-R")};
    return suffixes;
}

QString PairingService::baseName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? fileName : fileName.left(dot);
}

QString PairingService::normalizedBaseName(const QString &name)
{
    QString result = name;
    for (const QString &suffix : rawSuffixes())
        if (result.endsWith(suffix, Qt::CaseSensitive))
            result.chop(suffix.size());
    return result.toLower();
}

QList<FilePair> PairingService::findPairs(const QList<FileItem> &items) const
{
    QList<const FileItem *> photos;
    QHash<QString, const FileItem *> rawByExactName;
    QHash<QString, const FileItem *> rawByNormalizedName;
    for (const FileItem &item : items) {
        if (item.fileType == FileType::photo) {
            photos.append(&item);
        } else if (item.fileType == FileType::raw) {
            // A later RAW file with the same key replaces the earlier one.
            const QString base = baseName(item.name);
            rawByExactName.insert(base, &item);
            rawByNormalizedName.insert(normalizedBaseName(base), &item);
        }
    }

    QList<FilePair> pairs;
    QSet<QString> takenRawPaths;
    for (const FileItem *photo : photos) {
        const QString base = baseName(photo->name);
        const FileItem *raw = rawByExactName.value(base);
        if (!raw || takenRawPaths.contains(raw->path)) {
            raw = rawByNormalizedName.value(normalizedBaseName(base));
            if (raw && takenRawPaths.contains(raw->path))
                raw = nullptr;
        }
        if (!raw)
            continue;
        pairs.append(FilePair{makeUuid(), *photo, *raw});
        takenRawPaths.insert(raw->path);
    }
    return pairs;
}

QList<DisplayItem> PairingService::createDisplayItems(const QList<FileItem> &items, FileTypeFilter filter) const
{
    QList<DisplayItem> result;
    result.reserve(items.size());
    if (filter != FileTypeFilter::combined) {
        for (const FileItem &item : items)
            result.append(DisplayItem::single(item));
        return result;
    }
    const QList<FilePair> pairs = findPairs(items);
    QSet<QString> pairedPaths;
    pairedPaths.reserve(pairs.size() * 2);
    for (const FilePair &pair : pairs) {
        result.append(DisplayItem::pair(pair));
        pairedPaths.insert(pair.photoFile.path);
        pairedPaths.insert(pair.rawFile.path);
    }
    for (const FileItem &item : items)
        if (!pairedPaths.contains(item.path))
            result.append(DisplayItem::single(item));
    sortDisplayItems(result);
    return result;
}

bool PairingService::sortsBefore(const DisplayItem &a, const DisplayItem &b)
{
    const bool aIsFolder = isFolderItem(a);
    const bool bIsFolder = isFolderItem(b);
    if (aIsFolder != bIsFolder)
        return aIsFolder;
    return compareNames(a.displayName(), b.displayName()) < 0;
}

void PairingService::sortDisplayItems(QList<DisplayItem> &items)
{
    // The same order as sortsBefore, with each display name turned into a
    // collation key once instead of at every comparison.
    struct Keyed
    {
        bool isFolder;
        QCollatorSortKey key;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        keyed.push_back({isFolderItem(items[i]), nameSortKey(items[i].displayName()), i});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &x, const Keyed &y) {
        if (x.isFolder != y.isFolder)
            return x.isFolder;
        return x.key.compare(y.key) < 0;
    });
    QList<DisplayItem> sorted;
    sorted.reserve(items.size());
    for (const Keyed &entry : keyed)
        sorted.append(std::move(items[entry.index]));
    items = std::move(sorted);
}
