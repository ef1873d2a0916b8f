/*
 * Builds a popup frame with a calendar, an hour-and-minute time field and Now, Cancel and Apply
 * buttons, and turns them into one moment. The seconds have no field of their own: setSelectedDate
 * keeps them in m_seconds, and selectedDate adds them back to the calendar's date and the field's
 * hour and minute. Apply emits applied with that moment and then closes; Cancel and Ctrl+Escape
 * close without emitting.
 */
#include "views/templates/DateTimePopover.h"

#include "views/batch/BatchSheetParts.h"
#include "views/style/SheetInputGuard.h"
#include "views/templates/TemplateWidgets.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimeEdit>
#include <QVBoxLayout>

DateTimePopover::DateTimePopover(const QDateTime &initial, QWidget *parent) : QFrame(parent, Qt::Popup)
{
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(340);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(TemplateWidgets::label(QStringLiteral("Select Date & Time"), Style::TextRole::headline));
    m_calendar = new QCalendarWidget;
    m_calendar->setGridVisible(false);
    column->addWidget(m_calendar);
    m_time = new QTimeEdit;
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    column->addWidget(m_time);
    column->addWidget(TemplateWidgets::divider());
    auto *buttons = new QHBoxLayout;
    auto *now = new QPushButton(QStringLiteral("Now"));
    // Now fills the calendar, the time field and m_seconds alike, so its seconds replace the ones
    // the popover opened with.
    connect(now, &QPushButton::clicked, this, [this] { setSelectedDate(QDateTime::currentDateTime()); });
    buttons->addWidget(now);
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(cancel);
    QPushButton *apply = BatchSheetParts::prominentButton(QStringLiteral("Apply"));
    connect(apply, &QPushButton::clicked, this, [this] {
        Q_EMIT applied(selectedDate());
        close();
    });
    buttons->addWidget(apply);
    column->addLayout(buttons);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    // Ctrl+Return and Ctrl+Enter go through the Apply button's click, so they emit applied and
    // close exactly as a press does.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)})
        connect(new QShortcut(QKeySequence(Qt::CTRL | key), this), &QShortcut::activated, apply, &QPushButton::click);
    // Runs after both widgets exist, since setSelectedDate writes into them.
    setSelectedDate(initial);
    SheetInputGuard::install(this);
}

QDateTime DateTimePopover::selectedDate() const
{
    const QTime time = m_time->time();
    // Milliseconds are dropped; opened at 10:15:42 and moved to 11:30 in the field, this returns
    // 11:30:42 on the picked date.
    return QDateTime(m_calendar->selectedDate(), QTime(time.hour(), time.minute(), m_seconds));
}

void DateTimePopover::setSelectedDate(const QDateTime &moment)
{
    m_calendar->setSelectedDate(moment.date());
    m_time->setTime(moment.time());
    m_seconds = moment.time().second();
}
