#pragma once

#include <QStyledItemDelegate>

// Paints a row of the model picker's list: the model's name in the row's own
// font and colour, then its price tier ("(Low)" and so on) in the caption font
// and the secondary colour, so the tier reads as a note on the name rather than
// part of it. Rows without a tier are painted as usual.
class ModelRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The item roles the picker fills: the model's display name and the tier
    // suffix with its parentheses, empty when the model has no paid tier. The
    // display role keeps the whole text, for the closed picker, typing to find
    // a row and screen readers.
    static constexpr int nameRole = Qt::UserRole + 1;
    static constexpr int suffixRole = Qt::UserRole + 2;

    explicit ModelRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
