#pragma once

#include <QObject>

class QWidget;

// Value controls (combo boxes, spin boxes, date and time editors, sliders)
// inside a scrolling area take the wheel only while they have the keyboard
// focus, and do not take the focus from the wheel; otherwise the wheel
// scrolls the area, so scrolling a window, a sheet or a tab never changes a
// setting under the pointer.
//
// One guard watches every widget of the application, so the rule holds in
// every window and sheet, for widgets made later (a tab shown for the first
// time, a sheet opened) too.
class ScrollWheelGuard : public QObject
{
    Q_OBJECT
public:
    // Watches the application from now on; later calls change nothing.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    static void keepWheelFromFocusing(QWidget *widget);
    static bool redirectWheel(QWidget *widget, QEvent *event);
};
