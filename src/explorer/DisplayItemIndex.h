#pragma once

#include "models/DisplayItem.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <optional>

// Which display item shows which file, built in one pass over a pane's
// display items. A single item maps its file to its own id; both files of a
// RAW+photo pair map to the pair's id.
//
// The selection is a set of files compared by path, and it outlives a reload
// (every listing gives new file ids). So the selection is matched through the
// path table; the id table answers for files of the current listing only.
class DisplayItemIndex
{
public:
    DisplayItemIndex() = default;
    explicit DisplayItemIndex(const QList<DisplayItem> &items);

    // The display item of a file id of the current listing; none otherwise.
    std::optional<QUuid> displayItemID(const QUuid &fileId) const;
    std::optional<QUuid> displayItemIDForPath(const QString &path) const;
    std::optional<int> rowOf(const QUuid &displayId) const;

    // The ids of the display items holding at least one of the files.
    QSet<QUuid> displayIdsOf(const QSet<FileItem> &files) const;
    QSet<QUuid> allDisplayIds() const;

    const QHash<QUuid, QUuid> &fileIDToDisplayItemID() const { return m_fileToDisplay; }
    const QHash<QString, QUuid> &pathToDisplayItemID() const { return m_pathToDisplay; }

private:
    QHash<QUuid, QUuid> m_fileToDisplay;
    QHash<QString, QUuid> m_pathToDisplay;
    QHash<QUuid, int> m_rowOfDisplay;
};
