#pragma once

#include "explorer/DisplayItemIndex.h"

#include "models/DisplayItem.h"
#include "state/AppEnums.h"

#include "utilities/LRUCache.h"

#include <QAbstractListModel>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QSet>

#include <functional>
#include <optional>

class ExplorerPaneState;
class SelectionTracker;

// The rows of one explorer pane: one per display item, in display order, for
// the grid and the list alike. `data()` never touches the disk: a thumbnail
// not yet made is simply absent, and the views ask for the thumbnails of the
// rows they show (`requestThumbnails`), which arrive later and repaint only
// their own row. Selection flags come from the selection tracker; a selection
// change repaints only the rows whose flag flipped.
class DisplayItemModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // Images kept for the view: a few full screens of the largest grid.
    static constexpr int shownThumbnailCapacity = 600;

    enum Role
    {
        IdRole = Qt::UserRole + 1,
        SelectedRole,
        ThumbnailRole, // QPixmap, null until made
        IsFolderRole,  // a single item that is a folder
        IsPairRole,
        FileTypeRole, // int of the primary file's FileType
        SizeTextRole, // "--" for a folder
        DateTextRole,
    };

    using ThumbnailSource = std::function<QFuture<std::optional<QImage>>(const QString &path)>;

    DisplayItemModel(ExplorerPaneState &state, SelectionTracker &tracker, QObject *parent = nullptr);

    void setThumbnailSource(ThumbnailSource source) { m_thumbnailSource = std::move(source); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const DisplayItem &itemAt(int row) const;

    // Starts loading the thumbnails of these rows that have none yet and are
    // not already loading. Folders have none.
    void requestThumbnails(const QList<int> &rows);
    bool hasThumbnail(const QUuid &id) const;
    int pendingThumbnailCount() const { return int(m_pendingThumbnails.size()); }

private:
    void reset();
    void selectionFlagsChanged(PaneIdentifier pane, const QSet<QUuid> &changedIds);
    void emitRowsChanged(QList<int> rows, const QList<int> &roles);

    ExplorerPaneState &m_state;
    SelectionTracker &m_tracker;
    // The rows as of the last reset (shared with the pane state, not copied),
    // so the row count never changes behind the views' back.
    QList<DisplayItem> m_items;
    DisplayItemIndex m_index;
    ThumbnailSource m_thumbnailSource;
    // The images the view has been given, by file path, so a reload keeps
    // showing them (no flash of placeholders) while they are asked for again;
    // bounded, so scrolling through a huge folder does not keep every image.
    mutable LRUCache<QString, QPixmap> m_thumbnails{shownThumbnailCapacity};
    // Paths answered since the last reload; others are asked again when shown,
    // so a rewritten file gets its new image.
    QSet<QString> m_freshThumbnails;
    QSet<QString> m_pendingThumbnails;
    // Bumped by every reset; a thumbnail for an earlier listing's row is dropped.
    quint64 m_generation = 0;
};
