#pragma once

#include <QDateTime>
#include <QFrame>

class QCalendarWidget;
class QTimeEdit;

// The "Select Date & Time" popover of the metadata field editors: a
// calendar and an hour-and-minute field, with Now, Cancel (Ctrl+Escape) and
// Apply (Ctrl+Return). Apply reports the picked moment; the seconds are those
// the moment was opened with (or of the moment Now was pressed).
class DateTimePopover : public QFrame
{
    Q_OBJECT
public:
    explicit DateTimePopover(const QDateTime &initial, QWidget *parent = nullptr);

    QDateTime selectedDate() const;
    void setSelectedDate(const QDateTime &moment);

Q_SIGNALS:
    void applied(const QDateTime &moment);

private:
    QCalendarWidget *m_calendar = nullptr;
    QTimeEdit *m_time = nullptr;
    int m_seconds = 0;
};
