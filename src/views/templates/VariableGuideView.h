#pragma once

#include <QDialog>

// The reference sheet of the pattern variables, by category, with each
// token, its description and an example. Closes with Done.
class VariableGuideView : public QDialog
{
    Q_OBJECT
public:
    explicit VariableGuideView(QWidget *parent = nullptr);
};
