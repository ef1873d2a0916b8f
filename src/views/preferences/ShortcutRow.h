#pragma once

#include <QWidget>

// One line of the shortcut list: the key in a small rounded box in the fixed
// font, then what it does in the secondary colour.
class ShortcutRow : public QWidget
{
    Q_OBJECT
public:
    ShortcutRow(const QString &key, const QString &description, QWidget *parent = nullptr);
};
