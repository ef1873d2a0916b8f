#pragma once

#include "explorer/ExplorerTypes.h"

#include "models/DisplayItem.h"
#include "models/FileMetadata.h"

#include <QFuture>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class ExplorerPaneState;

// Turns the user's clicks and arrow keys into a pane's selection, and keeps
// what depends on the selection in step with it: the selected ids and the
// per-item flags (through the pane state), the image facts of a single
// selected image and the window's preview image.
//
// Ctrl stands for the Command key of other platforms: Ctrl-click toggles,
// Shift-click adds the range from the last clicked item.
class PaneSelectionController : public QObject
{
    Q_OBJECT
public:
    using MetadataReader = std::function<QFuture<std::optional<FileMetadata>>(const QString &path)>;
    using FileOpener = std::function<void(const QUrl &url)>;

    explicit PaneSelectionController(ExplorerPaneState &state, QObject *parent = nullptr);

    // Reads the facts of the one selected image; without a reader none are shown.
    void setMetadataReader(MetadataReader reader) { m_metadataReader = std::move(reader); }
    // Opens a file in its default application (QDesktopServices by default).
    void setFileOpener(FileOpener opener) { m_fileOpener = std::move(opener); }

    // A single click on a cell or row, with the modifiers held at that moment.
    void handleItemClick(const DisplayItem &item, Qt::KeyboardModifiers modifiers);
    // A click on empty space: clears the selection and activates the pane.
    void handleBackgroundTap();
    // A double click (or Return): a folder opens in the pane, a file (a pair
    // by its photo) in its default application.
    void handleDoubleTap(const DisplayItem &item);
    // The pane's folder becomes its parent; the selection is emptied.
    void goBack();
    // One arrow-key step; Shift adds the target instead of replacing.
    void navigateSelection(NavigationDirection direction, Qt::KeyboardModifiers modifiers);
    void selectDisplayItems(const DisplayItem &target, bool extend);
    // Every listed file that is not a folder, also those the filter hides.
    void selectAllFiles();

    // Arrow keys, Return and Space while this pane is the active one. Returns
    // false for keys it leaves to the rest of the window.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    // Runs on every change of the pane's selection.
    void handleSelectionChange();
    void loadSelectedFileMetadata();
    void updatePreviewImage();

    // The first selected display item in display order.
    std::optional<DisplayItem> firstSelectedItem() const;

Q_SIGNALS:
    // An arrow key moved to this row; the view brings it into view with the
    // least scroll that shows it.
    void keyboardTargetChanged(int row);
    // The pane was asked to show this row (a file chosen in the palette): the
    // view scrolls to it as for a keyboard step, and keeps it shown while the
    // freshly listed folder settles.
    void revealRequested(int row);

private:
    // Scrolls to the file asked for once it is listed; a listing without it
    // ends the request.
    void revealWhenListed(const QString &path);
    void revealPending();

    ExplorerPaneState &m_state;
    MetadataReader m_metadataReader;
    FileOpener m_fileOpener;
    // Bumped by every metadata load; a late answer for an earlier selection is
    // dropped.
    quint64 m_metadataGeneration = 0;
    QString m_pendingReveal;
};
