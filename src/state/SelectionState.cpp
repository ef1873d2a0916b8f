/*
 * Stores each pane's selection with its SelectionTotals kept alongside, so the totals never need
 * recounting from the whole set. setPaneSelection replaces a selection and recomputes its totals
 * from scratch. changePaneSelection edits the selection in place and exposes the added and removed
 * lists through currentChange only while paneSelectionChanged is being emitted. The other setters
 * store their value and announce it through their own signal, if any, and the general changed
 * signal.
 */
#include "state/SelectionState.h"

void SelectionState::setLeftPaneSelection(const QSet<FileItem> &selection)
{
    setPaneSelection(PaneIdentifier::left, selection);
}

void SelectionState::setRightPaneSelection(const QSet<FileItem> &selection)
{
    setPaneSelection(PaneIdentifier::right, selection);
}

const QSet<FileItem> &SelectionState::paneSelection(PaneIdentifier pane) const
{
    return pane == PaneIdentifier::right ? m_rightPaneSelection : m_leftPaneSelection;
}

void SelectionState::setPaneSelection(PaneIdentifier pane, const QSet<FileItem> &selection)
{
    (pane == PaneIdentifier::right ? m_rightPaneSelection : m_leftPaneSelection) = selection;
    (pane == PaneIdentifier::right ? m_rightTotals : m_leftTotals) = SelectionTotals::of(selection);
    Q_EMIT paneSelectionChanged(pane);
    Q_EMIT changed();
}

void SelectionState::changePaneSelection(PaneIdentifier pane, const QList<FileItem> &added,
                                         const QList<FileItem> &removed)
{
    QSet<FileItem> &selection = pane == PaneIdentifier::right ? m_rightPaneSelection : m_leftPaneSelection;
    SelectionTotals &totals = pane == PaneIdentifier::right ? m_rightTotals : m_leftTotals;
    // Counted by what is taken out and put in, so a file named twice, or one
    // already there, is counted once.
    for (const FileItem &file : removed) {
        const auto found = selection.constFind(file);
        if (found == selection.constEnd())
            continue;
        // The stored element is passed to totals.remove, not the argument, so the totals drop
        // exactly what was counted when that file went in.
        totals.remove(*found);
        selection.erase(found);
    }
    // Removals are applied first. A file named in both lists is therefore taken out and put back,
    // so it ends up selected.
    for (const FileItem &file : added) {
        if (selection.contains(file))
            continue;
        selection.insert(file);
        totals.add(file);
    }
    // Slots connected directly can read currentChange during this emit. It is cleared before
    // changed is sent, so any later read sees none.
    m_currentChange = Change{added, removed};
    Q_EMIT paneSelectionChanged(pane);
    m_currentChange.reset();
    Q_EMIT changed();
}

void SelectionState::setActivePane(PaneIdentifier pane)
{
    m_activePane = pane;
    Q_EMIT activePaneChanged(pane);
    Q_EMIT changed();
}

void SelectionState::setPreviewImageURL(const QString &path)
{
    m_previewImageURL = path;
    Q_EMIT previewImageChanged();
    Q_EMIT changed();
}

void SelectionState::setPreviewImageName(const QString &name)
{
    m_previewImageName = name;
    Q_EMIT previewImageChanged();
    Q_EMIT changed();
}

void SelectionState::setClipboard(const QList<FileItem> &items)
{
    m_clipboard = items;
    Q_EMIT changed();
}

void SelectionState::setClipboardOperation(ClipboardOperation operation)
{
    m_clipboardOperation = operation;
    Q_EMIT changed();
}
