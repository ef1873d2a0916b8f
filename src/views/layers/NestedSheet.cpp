#include "views/layers/NestedSheet.h"

#include <QDialog>
#include <QRect>
#include <QWidget>

namespace NestedSheet {

void open(QDialog *sheet, QWidget *owner, bool coverOwner)
{
    sheet->setWindowModality(Qt::WindowModal);
    QSize size = sheet->size();
    if (coverOwner)
        size = size.expandedTo(owner->size());
    // Never larger than the window the owner sits in.
    const QRect window(owner->window()->mapToGlobal(QPoint(0, 0)), owner->window()->size());
    size = size.boundedTo(window.size()).expandedTo(sheet->minimumSize());
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()).center());
    // Placed before it is shown, so the dialog keeps this place instead of
    // centring itself over the main window; the geometry is that of its
    // content, so the window system's frame does not shift it.
    placed.moveLeft(qBound(window.left(), placed.left(), qMax(window.left(), window.right() - size.width() + 1)));
    placed.moveTop(qBound(window.top(), placed.top(), qMax(window.top(), window.bottom() - size.height() + 1)));
    sheet->setGeometry(placed);
    sheet->open();
}

} // namespace NestedSheet
