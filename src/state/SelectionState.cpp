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
    Q_EMIT paneSelectionChanged(pane);
    Q_EMIT changed();
}

void SelectionState::changePaneSelection(PaneIdentifier pane, const QList<FileItem> &added,
                                         const QList<FileItem> &removed)
{
    QSet<FileItem> &selection = pane == PaneIdentifier::right ? m_rightPaneSelection : m_leftPaneSelection;
    for (const FileItem &file : removed)
        selection.remove(file);
    for (const FileItem &file : added)
        selection.insert(file);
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
