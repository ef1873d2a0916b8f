#pragma once

#include "models/FileItem.h"
#include "state/AppEnums.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUuid>

// One selection flag per displayed item and pane, so that a selection change
// repaints only the cells and rows whose flag flipped. The pane models read
// the flags as item data and turn `flagsChanged` into dataChanged for exactly
// those rows.
class SelectionTracker : public QObject
{
    Q_OBJECT
public:
    explicit SelectionTracker(QObject *parent = nullptr) : QObject(parent) {}

    // The flag of one displayed item; false for an item never selected.
    bool isSelected(const QUuid &displayId, PaneIdentifier pane) const;

    // Brings a pane's flags in line with a new selection. `fileToDisplay` maps
    // each file path to the id of the displayed item showing it (paths, not
    // file ids, so a selection made before a reload still maps); files missing
    // from it are ignored. Only flags that change are touched and announced.
    void updateSelection(const QSet<FileItem> &selectedFiles, const QHash<QString, QUuid> &fileToDisplay,
                         PaneIdentifier pane);

    // Sets the flags of a few items on or off; only flags that change are
    // announced. The cost follows the number of ids given.
    void changeFlags(PaneIdentifier pane, const QSet<QUuid> &turnedOn, const QSet<QUuid> &turnedOff);

    // Forgets the flags of items no longer on screen, so the tracker does not
    // grow with every reload (display ids are new for each listing).
    void prune(PaneIdentifier pane, const QSet<QUuid> &displayedIds);

    qsizetype trackedCount(PaneIdentifier pane) const { return selected(pane).size(); }

Q_SIGNALS:
    void flagsChanged(PaneIdentifier pane, const QSet<QUuid> &changedIds);

private:
    QSet<QUuid> &selected(PaneIdentifier pane) { return pane == PaneIdentifier::right ? m_right : m_left; }
    const QSet<QUuid> &selected(PaneIdentifier pane) const { return pane == PaneIdentifier::right ? m_right : m_left; }

    QSet<QUuid> m_left;
    QSet<QUuid> m_right;
};
