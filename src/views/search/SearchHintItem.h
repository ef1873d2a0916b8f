#pragma once

#include <QWidget>

// One quick action named in the palette's hint panel: a symbol and a word on
// a rounded control background. A label only; it does nothing when clicked.
class SearchHintItem : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cornerRadius = 6;

    SearchHintItem(const QString &symbol, const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
