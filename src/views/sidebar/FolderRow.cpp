/*
 * Shows a folder's last path component beside a blue folder symbol and, for a deletable row, turns
 * an unmodified Delete or Backspace into deleteRequested. event() accepts those keys at
 * ShortcutOverride so no window shortcut on the same key fires, and keyPressEvent then emits the
 * signal.
 */
#include "views/sidebar/FolderRow.h"

#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"

#include <QFileInfo>
#include <QKeyEvent>

FolderRow::FolderRow(const QString &path, bool deletable, QWidget *parent)
    : SidebarRow(Style::symbolIcon(QStringLiteral("folder.fill"), Style::color(Style::ColorRole::blue)),
                 SidebarRow::iconSize, displayName(path), Qt::ElideMiddle, parent),
      m_path(path), m_deletable(deletable)
{
    setPathToolTip(path);
    // Only deletable rows take focus, so only they ever receive the delete keys.
    setFocusPolicy(deletable ? Qt::StrongFocus : Qt::NoFocus);
}

QString FolderRow::displayName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // A path with no last component, such as "/", gives an empty name and is shown whole.
    return name.isEmpty() ? path : name;
}

bool FolderRow::isDeleteKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && modifiers == Qt::NoModifier;
}

bool FolderRow::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && m_deletable && isDeleteKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return SidebarRow::event(event);
}

void FolderRow::keyPressEvent(QKeyEvent *event)
{
    if (m_deletable && isDeleteKey(event)) {
        event->accept();
        Q_EMIT deleteRequested();
        return;
    }
    SidebarRow::keyPressEvent(event);
}
