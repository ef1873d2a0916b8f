#include "views/style/SheetInputGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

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

SheetInputGuard::SheetInputGuard(QWidget *sheet) : QObject(sheet) {}

void SheetInputGuard::install(QWidget *sheet)
{
    auto *guard = new SheetInputGuard(sheet);
    guard->watch(sheet);
}

void SheetInputGuard::watch(QWidget *widget)
{
    widget->installEventFilter(this);
    applyRules(widget);
    for (QObject *child : widget->children()) {
        if (child->isWidgetType())
            watch(static_cast<QWidget *>(child));
    }
}

void SheetInputGuard::applyRules(QWidget *widget)
{
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        button->setAutoDefault(false);
        button->setDefault(false);
    } else if (isValueControl(widget) && scrollingAncestor(widget)) {
        // Wheel focus would let the first notch focus the control and the next
        // ones change it.
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
    }
}

bool SheetInputGuard::redirectWheel(QWidget *widget, QEvent *event)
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

bool SheetInputGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        // A child may still be under construction here; its rules are applied
        // again once it is polished, when its type is complete.
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            watch(static_cast<QWidget *>(child));
        break;
    }
    case QEvent::Polish:
    case QEvent::ParentChange:
        applyRules(static_cast<QWidget *>(watched));
        break;
    case QEvent::Wheel:
        return redirectWheel(static_cast<QWidget *>(watched), event);
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
