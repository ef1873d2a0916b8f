/*
 * Ties an UpdateChecker to one window: an event filter starts the check on the window's first
 * Show, and the checker's showUpdateAlertChanged signal opens or closes a single update sheet
 * parented to that window. The presenter is the window's child, so it lives as long as the window
 * does.
 */
#include "views/update/UpdatePresenter.h"

#include "services/UpdateChecker.h"
#include "views/update/UpdateAvailableView.h"

#include <QEvent>
#include <QWidget>

UpdatePresenter::UpdatePresenter(UpdateChecker &checker, QWidget *window)
    : QObject(window), m_checker(checker), m_window(window)
{
    window->installEventFilter(this);
    connect(&checker, &UpdateChecker::showUpdateAlertChanged, this, &UpdatePresenter::present);
}

bool UpdatePresenter::eventFilter(QObject *watched, QEvent *event)
{
    // m_checked keeps the check to one run even when the window is hidden and shown again.
    if (watched == m_window && event->type() == QEvent::Show && !m_checked) {
        m_checked = true;
        m_checker.checkForUpdates();
    }
    return QObject::eventFilter(watched, event);
}

void UpdatePresenter::present(bool show)
{
    if (!show) {
        if (m_sheet)
            m_sheet->close();
        return;
    }
    const auto update = m_checker.availableUpdate();
    // Nothing opens without an update, and a sheet already open is not replaced.
    if (!update || m_sheet)
        return;
    UpdateChecker *checker = &m_checker;
    m_sheet = new UpdateAvailableView(
        *update, [checker] { checker->setShowUpdateAlert(false); }, m_window);
    // The sheet is deleted when it closes and the QPointer becomes null, so a later signal can
    // open a new sheet.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the sheet modally and returns at once, unlike exec().
    m_sheet->open();
}
