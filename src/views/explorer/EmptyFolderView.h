#pragma once

#include <QWidget>

class QPushButton;

// What a pane shows for a folder with nothing to show: a placeholder filling
// the pane, with buttons to create a folder or paste the clipboard here. The
// pane enables Paste only while the clipboard holds files, and neither button
// while a transfer of the pane runs.
class EmptyFolderView : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyFolderView(QWidget *parent = nullptr);

    void setActionsEnabled(bool newFolder, bool paste);

    QPushButton *newFolderButton() const { return m_newFolder; }
    QPushButton *pasteButton() const { return m_paste; }

Q_SIGNALS:
    void newFolderRequested();
    void pasteRequested();

private:
    QPushButton *m_newFolder = nullptr;
    QPushButton *m_paste = nullptr;
};
