#pragma once

#include <QObject>

class QWidget;

// The Return rule of a sheet, applied to every widget inside it, those made
// later included: plain Return never presses a button. No push button is a
// default or auto-default button, so Return in a field or on a focused button
// neither saves, starts a run nor closes the sheet. A sheet's confirming
// action has its own Ctrl+Return shortcut. (The wheel over a sheet's value
// controls is ScrollWheelGuard's, which watches every window.)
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
};
