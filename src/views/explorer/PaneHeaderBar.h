#pragma once

#include <QWidget>

#include <functional>

class ExplorerPaneState;
class PaneSelectionController;
class PathBreadcrumb;
class QComboBox;
class QLabel;
class QToolButton;

// The top row of an explorer pane: the parent-folder button, where the pane
// is (the breadcrumb, or "Select a folder"), then at the right edge the sort
// menu, the grid/list toggle, the folder chooser and, when the folder holds an
// "index.md", the button that edits it. Everything it changes is the pane's
// state or its folder.
class PaneHeaderBar : public QWidget
{
    Q_OBJECT
public:
    // Asks the user for a folder; empty when cancelled.
    using FolderChooser = std::function<QString(QWidget *parent)>;

    PaneHeaderBar(ExplorerPaneState &state, PaneSelectionController &selection, QWidget *parent = nullptr);

    void setFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }
    // The folder chooser; a chosen folder becomes the pane's and goes first in
    // the recent folders.
    void openFolderPanel();
    // The "index.md" editor is not part of the pane; until one is connected
    // the button shows, disabled.
    void setIndexEditorAvailable(bool available);

    PathBreadcrumb &breadcrumb() const { return *m_breadcrumb; }
    QToolButton *parentButton() const { return m_parent; }
    QLabel *placeholder() const { return m_placeholder; }
    QComboBox *sortMenu() const { return m_sort; }
    QToolButton *viewToggle() const { return m_viewToggle; }
    QToolButton *openFolderButton() const { return m_openFolder; }
    QToolButton *indexButton() const { return m_index; }

    // Shows what the pane's state holds now; the "index.md" test runs again.
    void refresh();

Q_SIGNALS:
    void indexEditorRequested();

private:
    void updateViewToggle();

    ExplorerPaneState &m_state;
    FolderChooser m_folderChooser;
    QToolButton *m_parent = nullptr;
    PathBreadcrumb *m_breadcrumb = nullptr;
    QLabel *m_placeholder = nullptr;
    QComboBox *m_sort = nullptr;
    QToolButton *m_viewToggle = nullptr;
    QToolButton *m_openFolder = nullptr;
    QToolButton *m_index = nullptr;
    bool m_indexEditorAvailable = false;
};
