#include "services/PairingService.h"

#include "models/FileOrdering.h"
#include "utilities/ParallelRuns.h"
#include "utilities/Uuid.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {
// A base name as a key of the exact-name table: a view into the item's name
// with a plain FNV-1a hash (mixed with the table's seed), which for names a
// few characters long costs a fraction of the general string hash.
struct BaseNameKey
{
    QStringView name;
    bool operator==(const BaseNameKey &other) const { return name == other.name; }
};

size_t qHash(const BaseNameKey &key, size_t seed = 0)
{
    quint64 hash = 14695981039346656037ull ^ seed;
    for (QChar c : key.name)
        hash = (hash ^ c.unicode()) * 1099511628211ull;
    return size_t(hash ^ (hash >> 32));
}

QStringView baseNameView(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QStringView(fileName) : QStringView(fileName).left(dot);
}

// From this many cells on, they are made by several threads.
constexpr qsizetype parallelCellsFrom = 8192;

bool isFolderItem(const DisplayItem &item)
{
    const FileItem *single = item.singleItem();
    return single && single->isDirectory;
}
} // namespace

PairingService::PairingService(QObject *parent) : QObject(parent) {}

const QStringList &PairingService::rawSuffixes()
{
    static const QStringList suffixes{QStringLiteral("_RAW"), QStringLiteral("-RAW"), QStringLiteral("_raw"),
                                      QStringLiteral("-raw"), QStringLiteral("_R"),   QStringLiteral("-R")};
    return suffixes;
}

QString PairingService::baseName(const QString &fileName)
{
    return baseNameView(fileName).toString();
}

QString PairingService::normalizedBaseName(const QString &name)
{
    QString result = name;
    for (const QString &suffix : rawSuffixes())
        if (result.endsWith(suffix, Qt::CaseSensitive))
            result.chop(suffix.size());
    return result.toLower();
}

std::vector<std::pair<qsizetype, qsizetype>> PairingService::pairIndices(const QList<FileItem> &items)
{
    // Items are referred to by index: a listing names each path once, so an
    // index stands for its path, and no path needs hashing twice. Base names
    // are views into the items' names, so finding the exact partner makes no
    // string.
    std::vector<qsizetype> photos;
    photos.reserve(size_t(items.size()));
    std::vector<qsizetype> raws;
    QHash<BaseNameKey, qsizetype> rawByExactName;
    rawByExactName.reserve(items.size() / 2);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const FileItem &item = items[i];
        if (item.fileType == FileType::photo) {
            photos.push_back(i);
        } else if (item.fileType == FileType::raw) {
            // A later RAW file with the same key replaces the earlier one.
            rawByExactName.insert({baseNameView(item.name)}, i);
            raws.push_back(i);
        }
    }

    // The normalised names are made only once a photo has no free partner
    // of its exact name (a camera folder rarely needs them).
    QHash<QString, qsizetype> rawByNormalizedName;
    bool normalizedNamesMade = false;
    const auto rawByNormalized = [&](const QString &normalized) {
        if (!normalizedNamesMade) {
            rawByNormalizedName.reserve(qsizetype(raws.size()));
            for (qsizetype raw : raws)
                rawByNormalizedName.insert(normalizedBaseName(baseName(items[raw].name)), raw);
            normalizedNamesMade = true;
        }
        return rawByNormalizedName.value(normalized, -1);
    };

    std::vector<std::pair<qsizetype, qsizetype>> pairs;
    std::vector<bool> taken(size_t(items.size()), false);
    for (qsizetype photo : photos) {
        const QStringView base = baseNameView(items[photo].name);
        qsizetype raw = rawByExactName.value({base}, -1);
        if (raw < 0 || taken[size_t(raw)]) {
            raw = rawByNormalized(normalizedBaseName(base.toString()));
            if (raw >= 0 && taken[size_t(raw)])
                raw = -1;
        }
        if (raw < 0)
            continue;
        pairs.emplace_back(photo, raw);
        taken[size_t(raw)] = true;
    }
    return pairs;
}

QList<FilePair> PairingService::findPairs(const QList<FileItem> &items) const
{
    QList<FilePair> pairs;
    for (const auto &[photo, raw] : pairIndices(items))
        pairs.append(FilePair{makeUuid(), items[photo], items[raw]});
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
    // Each cell is planned as the index of its item (the photo for a pair)
    // and of its RAW file (-1 for a single item), ordered by its display
    // name as a view into the item's name, and only then made: every cell
    // is built once, in place, and no display name is made as a string.
    struct Cell
    {
        qsizetype item;
        qsizetype raw;
    };
    std::vector<Cell> cells;
    cells.reserve(size_t(items.size()));
    std::vector<bool> paired(size_t(items.size()), false);
    for (const auto &[photo, raw] : pairIndices(items)) {
        cells.push_back({photo, raw});
        paired[size_t(photo)] = true;
        paired[size_t(raw)] = true;
    }
    for (qsizetype i = 0; i < items.size(); ++i)
        if (!paired[size_t(i)])
            cells.push_back({i, -1});
    std::vector<bool> isFolder(cells.size());
    QList<QStringView> names;
    names.reserve(qsizetype(cells.size()));
    for (size_t c = 0; c < cells.size(); ++c) {
        const FileItem &item = items[cells[c].item];
        isFolder[c] = cells[c].raw < 0 && item.isDirectory;
        names.append(cells[c].raw < 0 ? QStringView(item.name) : DisplayItem::pairDisplayName(item.name));
    }
    const std::vector<qsizetype> order = folderFirstNameOrder(isFolder, names);
    const auto make = [&](qsizetype position) {
        const Cell &cell = cells[size_t(order[size_t(position)])];
        return cell.raw < 0 ? DisplayItem::single(items[cell.item])
                            : DisplayItem::pair(FilePair{makeUuid(), items[cell.item], items[cell.raw]});
    };
    const qsizetype count = qsizetype(order.size());
    const int runs = count < parallelCellsFrom ? 1 : ParallelRuns::runsFor(count, parallelCellsFrom / 2);
    if (runs == 1) {
        for (qsizetype position = 0; position < count; ++position)
            result.append(make(position));
        return result;
    }
    // A large folder's cells are made by several threads, each into its
    // own stretch of the list.
    result.resize(count);
    DisplayItem *cellsOut = result.data();
    ParallelRuns::forEachRun(count, runs, [&](int, qsizetype begin, qsizetype end) {
        for (qsizetype position = begin; position < end; ++position)
            cellsOut[position] = make(position);
    });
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
    sortFoldersFirstBy(items, isFolderItem, [](const DisplayItem &item) { return item.displayName(); });
}
