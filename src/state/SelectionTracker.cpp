/*
 * Keeps, for each pane, the set of display ids whose selection flag is on, and reports through
 * flagsChanged only the ids whose flag flipped. updateSelection maps a whole file selection to
 * display ids and compares it with the current set. changeFlags applies a small delta. prune drops
 * ids that are no longer displayed, without emitting anything.
 */
#include "state/SelectionTracker.h"

bool SelectionTracker::isSelected(const QUuid &displayId, PaneIdentifier pane) const
{
    return selected(pane).contains(displayId);
}

void SelectionTracker::updateSelection(const QSet<FileItem> &selectedFiles, const QHash<QString, QUuid> &fileToDisplay,
                                       PaneIdentifier pane)
{
    QSet<QUuid> wanted;
    wanted.reserve(selectedFiles.size());
    for (const FileItem &file : selectedFiles) {
        const auto found = fileToDisplay.constFind(file.path);
        if (found != fileToDisplay.constEnd())
            wanted.insert(found.value());
    }
    QSet<QUuid> &current = selected(pane);
    QSet<QUuid> changed;
    // changed is the symmetric difference of the two sets. With current {a, b} and wanted {b, c},
    // it becomes {a, c}.
    for (const QUuid &id : std::as_const(current))
        if (!wanted.contains(id))
            changed.insert(id);
    for (const QUuid &id : std::as_const(wanted))
        if (!current.contains(id))
            changed.insert(id);
    if (changed.isEmpty())
        return;
    current = std::move(wanted);
    Q_EMIT flagsChanged(pane, changed);
}

void SelectionTracker::changeFlags(PaneIdentifier pane, const QSet<QUuid> &turnedOn, const QSet<QUuid> &turnedOff)
{
    QSet<QUuid> &current = selected(pane);
    QSet<QUuid> changed;
    for (const QUuid &id : turnedOff)
        if (!turnedOn.contains(id) && current.remove(id))
            changed.insert(id);
    for (const QUuid &id : turnedOn)
        if (!current.contains(id)) {
            current.insert(id);
            changed.insert(id);
        }
    if (!changed.isEmpty())
        Q_EMIT flagsChanged(pane, changed);
}

void SelectionTracker::prune(PaneIdentifier pane, const QSet<QUuid> &displayedIds)
{
    QSet<QUuid> &current = selected(pane);
    // Emits nothing, so models are not told about the dropped ids.
    current.intersect(displayedIds);
}
