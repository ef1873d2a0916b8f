#pragma once

#include <QWidget>

// What the palette shows before anything is typed: the quick actions it
// knows and a line on what the search looks at.
class SearchHintPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumPanelHeight = 140;

    explicit SearchHintPanel(QWidget *parent = nullptr);
};
