#pragma once

#include <QWidget>

// What the palette shows when nothing matches what was typed.
class SearchEmptyPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int panelHeight = 180;

    explicit SearchEmptyPanel(QWidget *parent = nullptr);
};
