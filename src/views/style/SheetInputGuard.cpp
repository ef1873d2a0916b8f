/*
 * Keeps every push button inside a sheet from being a default or auto-default button. install
 * creates a guard parented to the sheet, which walks the sheet's widget tree once, filtering each
 * widget's events and applying the rule. From then on, ChildAdded extends the watch to new
 * widgets, and Polish and ParentChange apply the rule again.
 */
#include "views/style/SheetInputGuard.h"

#include <QChildEvent>
#include <QPushButton>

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
    // The recursion reaches buttons nested in any depth of containers.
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
    }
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
        // Buttons can set themselves as default once shown in a dialog, so the rule is applied
        // again on these events, not just once.
        applyRules(static_cast<QWidget *>(watched));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
