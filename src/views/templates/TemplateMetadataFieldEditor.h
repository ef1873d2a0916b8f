#pragma once

#include "models/MetadataField.h"
#include "views/templates/DateTimePopover.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class DateTimePopover;
class QLineEdit;
class QToolButton;

// One metadata field of the template editor: its label, a text field for the
// new value, a calendar button with a date popover for date tags, and a clear
// button while there is a value. Every edit is reported through
// valueChanged(), the empty text included.
class TemplateMetadataFieldEditor : public QWidget
{
    Q_OBJECT
public:
    TemplateMetadataFieldEditor(const MetadataField &field, const QString &value, QWidget *parent = nullptr);

    QString value() const;
    void setValue(const QString &value);
    bool hasCalendarButton() const;
    bool hasClearButton() const;
    // The calendar button's action: the popover opens at the moment the text
    // holds ("yyyy:MM:dd HH:mm:ss"), else now; a second press closes it.
    void togglePicker();
    DateTimePopover *popover() const { return m_popover; }

Q_SIGNALS:
    void valueChanged(const QString &value);

private:
    void updateClearButton();

    MetadataField m_field;
    QLineEdit *m_edit = nullptr;
    QToolButton *m_calendar = nullptr;
    QToolButton *m_clear = nullptr;
    QPointer<DateTimePopover> m_popover;
};
