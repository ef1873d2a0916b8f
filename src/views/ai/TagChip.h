#pragma once

#include <QLabel>

// One keyword of an analysis, drawn as a rounded blue chip.
class TagChip : public QLabel
{
    Q_OBJECT
public:
    explicit TagChip(const QString &text, QWidget *parent = nullptr);
};
