#pragma once

#include <QObject>

class QWidget;

// The input rules of a sheet, applied to every widget inside it, those made
// later included:
//
// - Plain Return never presses a button: no push button is a default or
//   auto-default button, so Return in a field or on a focused button neither
//   saves, starts a run nor closes the sheet. A sheet's confirming action has
//   its own Ctrl+Return shortcut.
// - Value controls (combo boxes, spin boxes, date and time editors, sliders)
//   inside a scrolling area take the wheel only while they have the keyboard
//   focus, and do not take the focus from the wheel; otherwise the wheel
//   scrolls the area, so scrolling a sheet never changes a setting under the
//   pointer.
//
// The guard belongs to the sheet it is installed on.
class SheetInputGuard : public QObject
{
    Q_OBJECT
public:
    static void install(QWidget *sheet);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SheetInputGuard(QWidget *sheet);
    void watch(QWidget *widget);
    static void applyRules(QWidget *widget);
    static bool redirectWheel(QWidget *widget, QEvent *event);
};
