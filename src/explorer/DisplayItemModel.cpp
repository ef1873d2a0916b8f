/*
 * Exposes one pane's display items as a flat list model. A reset copies the items and the index
 * from ExplorerPaneState; selection changes from SelectionTracker become dataChanged for the
 * affected rows only. Thumbnails are fetched asynchronously through m_thumbnailSource and cached
 * by path, and a generation counter raised on each reset drops answers meant for an earlier
 * listing.
 */
#include "explorer/DisplayItemModel.h"
#include "utilities/ContinueOn.h"

#include "explorer/ExplorerPaneState.h"
#include "platform/DateFormat.h"

#include "state/SelectionTracker.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>

DisplayItemModel::DisplayItemModel(ExplorerPaneState &state, SelectionTracker &tracker, QObject *parent)
    : QAbstractListModel(parent), m_state(state), m_tracker(tracker)
{
    connect(&state, &ExplorerPaneState::displayItemsChanged, this, &DisplayItemModel::reset);
    connect(&tracker, &SelectionTracker::flagsChanged, this, &DisplayItemModel::selectionFlagsChanged);
}

int DisplayItemModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_items.size());
}

const DisplayItem &DisplayItemModel::itemAt(int row) const
{
    return m_items[row];
}

QVariant DisplayItemModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DisplayItem &item = itemAt(index.row());
    const FileItem &primary = item.primaryFile();
    // Only a single item can count as a folder; a pair never does.
    const bool isFolder = item.singleItem() && primary.isDirectory;
    switch (role) {
    case Qt::DisplayRole:
        return item.displayName();
    case IdRole:
        return item.id();
    case SelectedRole:
        return m_tracker.isSelected(item.id(), m_state.pane());
    case ThumbnailRole:
        // An empty pixmap stands for a thumbnail not loaded yet.
        return m_thumbnails.get(primary.path).value_or(QPixmap());
    case IsFolderRole:
        return isFolder;
    case IsPairRole:
        return item.isPair();
    case FileTypeRole:
        return int(primary.fileType);
    case SizeTextRole:
        if (primary.isDirectory)
            return QStringLiteral("--");
        // SI units with one decimal, so 1,500,000 bytes read as 1.5 MB.
        return QLocale().formattedDataSize(primary.size, 1, QLocale::DataSizeSIFormat);
    case DateTextRole:
        return DateFormat::fileDate(primary.modificationDate);
    default:
        return {};
    }
}

QHash<int, QByteArray> DisplayItemModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(SelectedRole, "selected");
    names.insert(ThumbnailRole, "thumbnail");
    names.insert(IsFolderRole, "isFolder");
    names.insert(IsPairRole, "isPair");
    names.insert(FileTypeRole, "fileType");
    names.insert(SizeTextRole, "sizeText");
    names.insert(DateTextRole, "dateText");
    return names;
}

bool DisplayItemModel::hasThumbnail(const QUuid &id) const
{
    const std::optional<int> row = m_index.rowOf(id);
    return row && *row < m_items.size() && m_thumbnails.contains(m_items[*row].primaryFile().path);
}

void DisplayItemModel::requestThumbnails(const QList<int> &rows)
{
    if (!m_thumbnailSource)
        return;
    const QList<DisplayItem> &items = m_items;
    for (int row : rows) {
        if (row < 0 || row >= items.size())
            continue;
        const DisplayItem &item = items[row];
        const FileItem &primary = item.primaryFile();
        const QString path = primary.path;
        // Skips folders, paths already being fetched and paths with a current picture; a path
        // answered since the last reset but left without a picture is fetched again.
        if (primary.isDirectory || m_pendingThumbnails.contains(path) ||
            (m_freshThumbnails.contains(path) && m_thumbnails.contains(path)))
            continue;
        m_pendingThumbnails.insert(path);
        const QUuid id = item.id();
        // The generation and a QPointer are captured so that an answer arriving after a reset, or
        // after the model is gone, is dropped.
        const quint64 generation = m_generation;
        QPointer<DisplayItemModel> self(this);
        continueOn(m_thumbnailSource(path), this, [self, generation, id, path](const std::optional<QImage> &image) {
            if (!self || generation != self->m_generation)
                return;
            self->m_pendingThumbnails.remove(path);
            self->m_freshThumbnails.insert(path);
            // A missing or null image removes any cached picture instead of keeping an old one.
            if (image && !image->isNull())
                self->m_thumbnails.set(path, QPixmap::fromImage(*image));
            else
                self->m_thumbnails.remove(path);
            // The row is looked up by id when the answer arrives; an item no longer listed emits
            // nothing.
            if (const std::optional<int> row = self->m_index.rowOf(id)) {
                const QModelIndex changed = self->index(*row);
                Q_EMIT self->dataChanged(changed, changed, {ThumbnailRole});
            }
        });
    }
}

void DisplayItemModel::reset()
{
    beginResetModel();
    m_items = m_state.displayItems();
    m_index = m_state.index();
    // Raising the generation orphans every request in flight, and clearing the pending set lets
    // the new listing ask again; m_thumbnails is kept, so a known path shows its old picture until
    // a fresh one replaces it.
    ++m_generation;
    m_freshThumbnails.clear();
    m_pendingThumbnails.clear();
    endResetModel();
}

void DisplayItemModel::selectionFlagsChanged(PaneIdentifier pane, const QSet<QUuid> &changedIds)
{
    // The tracker reports for every pane; changes for other panes are ignored.
    if (pane != m_state.pane())
        return;
    QList<int> rows;
    rows.reserve(changedIds.size());
    for (const QUuid &id : changedIds)
        if (const std::optional<int> row = m_index.rowOf(id))
            rows.append(*row);
    emitRowsChanged(std::move(rows), {SelectedRole});
}

void DisplayItemModel::emitRowsChanged(QList<int> rows, const QList<int> &roles)
{
    // One signal per run of neighbouring rows: a select-all is a few signals,
    // a single click one or two.
    std::sort(rows.begin(), rows.end());
    // Rows 7, 3, 4, 5 sort to 3, 4, 5, 7 and give two signals, one for rows 3 to 5 and one for row
    // 7.
    qsizetype i = 0;
    while (i < rows.size()) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        Q_EMIT dataChanged(index(rows[i]), index(rows[j]), roles);
        i = j + 1;
    }
}
