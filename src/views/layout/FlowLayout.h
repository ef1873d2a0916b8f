#pragma once

#include <QLayout>
#include <QList>
#include <QPoint>
#include <QSize>

// Places its items left to right in rows at their size hints, starting a new
// row when the next item would reach past the width. The gap between
// neighbours in a row and between rows is the same `spacing`; a row is as
// tall as its tallest item and its items are aligned at their tops. The first
// item of a row is never moved down, even when it alone is wider than the
// width (it overhangs). Height-for-width: the height follows the width given.
class FlowLayout : public QLayout
{
    Q_OBJECT
public:
    explicit FlowLayout(int spacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    struct Arrangement
    {
        QList<QPoint> offsets; // one per item, in item order
        QSize size;            // the width to fill and the height of all rows
    };
    // The arrangement of items of `sizes` in `width` (0 or less: every item
    // after the first starts a new row).
    static Arrangement arrange(const QList<QSize> &sizes, int width, int spacing);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int spacing() const;
    void setSpacing(int spacing) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QSize> itemSizes() const;

    QList<QLayoutItem *> m_items;
    int m_spacing = 0;
};
