#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

// Keeps the Delete key of File > Delete to the panes. The key trashes the
// active pane's selection, so it may only act while a pane or the window
// itself holds the keyboard; pressed in a sheet's list or on one of its
// buttons, or in the preview, it must not reach the files underneath. The
// menu item stays usable by mouse in every case.
class DeleteKeyScope : public QObject
{
    Q_OBJECT
public:
    DeleteKeyScope(QWidget &window, QAction &deleteAction);

    // Whether the key may act with `focus` holding the keyboard (null: none).
    static bool reachesPanes(const QWidget *focus, const QWidget *window);

private:
    void update();

    const QWidget *m_window;
    QPointer<QAction> m_action;
};
