#pragma once

#include "models/FileItem.h"
#include "models/SelectionTotals.h"
#include "state/AppEnums.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <optional>

// The two panes' selections, the active pane, the preview image and the
// application's own file clipboard (never the system clipboard).
class SelectionState : public QObject
{
    Q_OBJECT
public:
    explicit SelectionState(QObject *parent = nullptr) : QObject(parent) {}

    const QSet<FileItem> &leftPaneSelection() const { return m_leftPaneSelection; }
    void setLeftPaneSelection(const QSet<FileItem> &selection);
    const QSet<FileItem> &rightPaneSelection() const { return m_rightPaneSelection; }
    void setRightPaneSelection(const QSet<FileItem> &selection);
    const QSet<FileItem> &paneSelection(PaneIdentifier pane) const;
    void setPaneSelection(PaneIdentifier pane, const QSet<FileItem> &selection);
    // Adds and removes a few files in place: the cost follows the change, not
    // the selection's size (a Ctrl-click in a selection of 10,000 files).
    void changePaneSelection(PaneIdentifier pane, const QList<FileItem> &added, const QList<FileItem> &removed);
    // The pane selection's files counted, kept up to date with every change.
    const SelectionTotals &paneTotals(PaneIdentifier pane) const
    {
        return pane == PaneIdentifier::right ? m_rightTotals : m_leftTotals;
    }

    // The files the change being announced added and removed, while
    // paneSelectionChanged is emitted by changePaneSelection; none for a
    // selection set as a whole.
    struct Change
    {
        QList<FileItem> added;
        QList<FileItem> removed;
    };
    const std::optional<Change> &currentChange() const { return m_currentChange; }

    PaneIdentifier activePane() const { return m_activePane; }
    void setActivePane(PaneIdentifier pane);

    // Path of the image the preview shows; empty for none.
    QString previewImageURL() const { return m_previewImageURL; }
    void setPreviewImageURL(const QString &path);
    QString previewImageName() const { return m_previewImageName; }
    void setPreviewImageName(const QString &name);

    const QList<FileItem> &clipboard() const { return m_clipboard; }
    void setClipboard(const QList<FileItem> &items);
    ClipboardOperation clipboardOperation() const { return m_clipboardOperation; }
    void setClipboardOperation(ClipboardOperation operation);

    // The active pane's selection.
    const QSet<FileItem> &currentSelection() const { return paneSelection(m_activePane); }

    // Asks the pane to bring the file into view, once its folder is listed
    // (a file chosen in the palette).
    void revealInPane(PaneIdentifier pane, const QString &path) { Q_EMIT revealRequested(pane, path); }

Q_SIGNALS:
    void changed();
    void paneSelectionChanged(PaneIdentifier pane);
    void activePaneChanged(PaneIdentifier pane);
    void previewImageChanged();
    void revealRequested(PaneIdentifier pane, const QString &path);

private:
    QSet<FileItem> m_leftPaneSelection;
    QSet<FileItem> m_rightPaneSelection;
    SelectionTotals m_leftTotals;
    SelectionTotals m_rightTotals;
    std::optional<Change> m_currentChange;
    PaneIdentifier m_activePane = PaneIdentifier::left;
    QString m_previewImageURL;
    QString m_previewImageName;
    QList<FileItem> m_clipboard;
    ClipboardOperation m_clipboardOperation = ClipboardOperation::copy;
};
