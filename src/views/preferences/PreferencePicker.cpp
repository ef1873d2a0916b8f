#include "views/preferences/PreferencePicker.h"

#include "views/preferences/StoredPreference.h"

// Fills the combo box with the labels, keeping each stored value as item data. It then selects the
// stored entry and writes the value of each entry the user picks.
PreferencePicker::PreferencePicker(const QString &key, const QList<QPair<QString, QString>> &entries,
                                   const QString &fallback, QWidget *parent)
    : QComboBox(parent)
{
    QStringList values;
    for (const auto &[label, value] : entries) {
        addItem(label, value);
        values.append(value);
    }
    // text() returns only a listed value or the fallback; a fallback that is not in the list gives
    // index -1, so nothing is selected.
    setCurrentIndex(int(values.indexOf(StoredPreference::text(key, values, fallback))));
    // activated is emitted only for user choices, so the setCurrentIndex above stores nothing.
    connect(this, &QComboBox::activated, this,
            [this, key](int index) { StoredPreference::write(key, itemData(index).toString()); });
}
