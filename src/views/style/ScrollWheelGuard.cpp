#include "views/style/ScrollWheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>

namespace {

bool isValueControl(const QWidget *widget)
{
    if (qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    return qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget);
}

// The scrolling area whose content holds `widget` (its viewport is an
// ancestor), if any; a control's own popup or editor does not count.
QAbstractScrollArea *scrollingAncestor(const QWidget *widget)
{
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (up->isWindow())
            return nullptr;
        auto *area = qobject_cast<QAbstractScrollArea *>(up->parentWidget());
        if (area && area->viewport() == up)
            return area;
    }
    return nullptr;
}

} // namespace

void ScrollWheelGuard::install()
{
    static QPointer<ScrollWheelGuard> installed;
    if (installed)
        return;
    installed = new ScrollWheelGuard(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

void ScrollWheelGuard::keepWheelFromFocusing(QWidget *widget)
{
    // Wheel focus would let the first notch focus the control and the next
    // ones change it.
    if (widget->focusPolicy() == Qt::WheelFocus && isValueControl(widget) && scrollingAncestor(widget))
        widget->setFocusPolicy(Qt::StrongFocus);
}

bool ScrollWheelGuard::redirectWheel(QWidget *widget, QEvent *event)
{
    if (!isValueControl(widget) || widget->hasFocus())
        return false;
    QAbstractScrollArea *area = scrollingAncestor(widget);
    if (!area)
        return false;
    // The area scrolls as if the pointer were over its empty background.
    QCoreApplication::sendEvent(area->verticalScrollBar(), event);
    return true;
}

bool ScrollWheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // A control is placed in its area before it is first shown, and may be
    // polished before that.
    case QEvent::Polish:
    case QEvent::ParentChange:
    case QEvent::Show:
        if (watched->isWidgetType())
            keepWheelFromFocusing(static_cast<QWidget *>(watched));
        break;
    case QEvent::Wheel:
        if (watched->isWidgetType())
            return redirectWheel(static_cast<QWidget *>(watched), event);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
