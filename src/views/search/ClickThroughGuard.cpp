/*
 * Drops mouse presses, releases and double clicks near one screen spot for one double-click
 * interval. arm makes a guard owned by the application that filters every object's events and
 * deletes itself when its timer fires.
 */
#include "views/search/ClickThroughGuard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>

ClickThroughGuard::ClickThroughGuard(QPointF globalPosition)
    : QObject(QCoreApplication::instance()), m_position(globalPosition)
{
    QCoreApplication::instance()->installEventFilter(this);
    QTimer::singleShot(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this, &QObject::deleteLater);
}

void ClickThroughGuard::arm(QPointF globalPosition)
{
    new ClickThroughGuard(globalPosition);
}

bool ClickThroughGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF moved = mouse->globalPosition() - m_position;
        const int slack = QGuiApplication::styleHints()->mouseDoubleClickDistance();
        // Each axis is tested alone: with a slack of 5, a click 4 right and 4 down is dropped,
        // while one 6 right gets through.
        if (std::abs(moved.x()) <= slack && std::abs(moved.y()) <= slack)
            return true;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
