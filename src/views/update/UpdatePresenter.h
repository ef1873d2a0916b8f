#pragma once

#include <QObject>
#include <QPointer>

#include "views/update/UpdateAvailableView.h"

class QWidget;
class UpdateChecker;

// Runs the update check once, the first time the main window is shown, and
// presents the update sheet on that window while the checker asks for it.
class UpdatePresenter : public QObject
{
    Q_OBJECT
public:
    UpdatePresenter(UpdateChecker &checker, QWidget *window);

    UpdateAvailableView *sheet() const { return m_sheet; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void present(bool show);

    UpdateChecker &m_checker;
    QWidget *m_window;
    QPointer<UpdateAvailableView> m_sheet;
    bool m_checked = false;
};
