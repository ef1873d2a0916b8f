#pragma once

#include "models/Template.h"

#include <QWidget>

// One row of the template manager's list: the name (semibold when selected)
// over the badges of the steps the template takes, or "Empty".
class TemplateRow : public QWidget
{
    Q_OBJECT
public:
    TemplateRow(const Template &templateValue, bool isSelected, QWidget *parent = nullptr);

    // The words of the badges shown, in order ("Rename", "Organize", "Resize", "Metadata").
    static QStringList badges(const Template &templateValue);
};
