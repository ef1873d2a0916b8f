#pragma once

#include <QComboBox>
#include <QList>
#include <QPair>

// A pop-up picker bound to a stored text preference: shows the stored entry
// (or the default) and stores the chosen entry's value at once.
class PreferencePicker : public QComboBox
{
    Q_OBJECT
public:
    // Entries as (label, stored value).
    PreferencePicker(const QString &key, const QList<QPair<QString, QString>> &entries, const QString &fallback,
                     QWidget *parent = nullptr);
};
