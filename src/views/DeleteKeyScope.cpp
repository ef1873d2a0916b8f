#include "views/DeleteKeyScope.h"

#include "views/FileExplorerView.h"

#include <QAction>
#include <QApplication>

DeleteKeyScope::DeleteKeyScope(QWidget &window, QAction &deleteAction)
    : QObject(&deleteAction), m_window(&window), m_action(&deleteAction)
{
    // The shortcut is switched rather than checked when it fires: a key that
    // does not act here goes on to the focused widget as if it were not bound.
    connect(qApp, &QApplication::focusChanged, this, &DeleteKeyScope::update);
    update();
}

bool DeleteKeyScope::reachesPanes(const QWidget *focus, const QWidget *window)
{
    if (!focus || focus == window)
        return true;
    // A pane's own sheets are windows of their own: the walk stops there.
    for (const QWidget *w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (qobject_cast<const FileExplorerView *>(w))
            return true;
    return false;
}

void DeleteKeyScope::update()
{
    if (!m_action)
        return;
    // A widget shortcut of an action that lives only in a menu never fires
    // from the keyboard; the menu still shows the key.
    m_action->setShortcutContext(reachesPanes(QApplication::focusWidget(), m_window) ? Qt::WindowShortcut
                                                                                     : Qt::WidgetShortcut);
}
