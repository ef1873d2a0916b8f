#pragma once

#include "views/sidebar/SidebarRow.h"

// A favourite or recent folder in the sidebar: a blue folder symbol and the
// folder's last path component, shortened in the middle when too long.
//
// A deletable row (a favourite) takes keyboard focus on click or Tab, and the
// Delete or Backspace key then asks for the row's removal. The row claims
// those keys before any window shortcut, so deleting a favourite can never
// also move the files selected in a pane to the trash.
class FolderRow : public SidebarRow
{
    Q_OBJECT
public:
    FolderRow(const QString &path, bool deletable, QWidget *parent = nullptr);

    QString path() const { return m_path; }

    // The text a folder row shows for a path: its last component, or the path
    // itself for the root folder.
    static QString displayName(const QString &path);

Q_SIGNALS:
    void deleteRequested();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    static bool isDeleteKey(const QKeyEvent *event);

    QString m_path;
    bool m_deletable;
};
