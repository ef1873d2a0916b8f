#pragma once

#include "models/MetadataField.h"
#include "views/templates/DateTimePopover.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QToolButton;

// One editable field of the Edit Metadata sheet: its label with the value
// the first image holds now, a text field for the new value and, for date
// tags, a calendar button whose popover writes the chosen moment in
// exiftool's form. The picker opens on the typed text, else the current
// value, else now.
class MetadataFieldEditor : public QWidget
{
    Q_OBJECT
public:
    MetadataFieldEditor(const MetadataField &field, const QString &value, const std::optional<QString> &currentValue,
                        QWidget *parent = nullptr);
    QString value() const;
    bool hasCalendarButton() const { return m_calendar != nullptr; }
    // The moment the picker opens on, by the rule above.
    QDateTime pickerStart() const;
    void openPicker();
    DateTimePopover *popover() const { return m_popover; }

Q_SIGNALS:
    void valueChanged(const QString &value);

private:
    MetadataField m_field;
    std::optional<QString> m_currentValue;
    QLineEdit *m_edit = nullptr;
    QToolButton *m_calendar = nullptr;
    QPointer<DateTimePopover> m_popover;
};
