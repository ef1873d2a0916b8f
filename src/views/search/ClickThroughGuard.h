#pragma once

#include <QObject>
#include <QPointF>

// Keeps the rest of a double click from landing on what lies under the
// palette. A click on a row or on the backdrop closes the palette at once;
// the second click of a double click would then reach the pane beneath and
// open or select an item there. For one double-click interval after such a
// click, presses, releases and double clicks near the same spot are dropped.
class ClickThroughGuard : public QObject
{
    Q_OBJECT
public:
    // Starts guarding the spot `globalPosition` (screen coordinates).
    static void arm(QPointF globalPosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ClickThroughGuard(QPointF globalPosition);

    QPointF m_position;
};
