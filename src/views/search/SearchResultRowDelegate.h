#pragma once

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

// Paints the palette's rows: a result row (icon tile, title and subtitle,
// and "↩" after a command), the highlight behind the highlighted row, and
// the section headers. Texts are drawn as plain text on one line, so a name
// holding markup or a line break shows as it is.
class SearchResultRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Insets and sizes of a result row, in points.
    static constexpr int horizontalInset = 20;
    static constexpr int verticalInset = 8;
    static constexpr int itemSpacing = 14;
    static constexpr int tileSize = 28;
    static constexpr int tileRadius = 6;
    static constexpr int tileSymbolSize = 13;
    static constexpr int highlightInset = 12;
    static constexpr int highlightRadius = 6;
    static constexpr int textSpacing = 2;
    static constexpr int headerVerticalInset = 8;

    explicit SearchResultRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // A symbol drawn at `side` points in `color`, made once: rows are painted
    // at every keystroke, and drawing a symbol means rendering its SVG.
    QPixmap symbol(const QString &name, int side, const QColor &color, qreal devicePixelRatio) const;
    void paintHeader(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintResult(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QFont m_headerFont;
    QFont m_titleFont;
    QFont m_subtitleFont;
    QFont m_returnFont;
    int m_headerTextHeight = 0;
    int m_titleHeight = 0;
    int m_subtitleHeight = 0;
    int m_returnWidth = 0;
    mutable QHash<QString, QPixmap> m_symbols;
};
