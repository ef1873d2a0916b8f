#include "views/ai/ModelRowDelegate.h"

#include "views/style/ColorStyle.h"
#include "views/style/TextStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {
QString suffixOf(const QModelIndex &index)
{
    return index.data(ModelRowDelegate::suffixRole).toString();
}

// The suffix's colour on the row's own text colour, so a highlighted row keeps
// the contrast of its highlight.
QColor suffixColor(const QStyleOptionViewItem &option)
{
    const bool selected = option.state & QStyle::State_Selected;
    QPalette palette = option.palette;
    palette.setColor(QPalette::WindowText, palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    return Style::color(Style::ColorRole::secondary, palette);
}
} // namespace

ModelRowDelegate::ModelRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void ModelRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString suffix = suffixOf(index);
    if (suffix.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    // The style paints the row's background, focus and check mark with the
    // name alone; the suffix follows the name's painted end.
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    item.text = index.data(nameRole).toString();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    const QFontMetrics nameMetrics(item.font);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const int nameEnd = textRect.left() + margin + nameMetrics.horizontalAdvance(item.text);
    const int space = nameMetrics.horizontalAdvance(u' ');

    const QFont captionFont = Style::font(Style::TextRole::caption);
    const QFontMetrics captionMetrics(captionFont);
    // Both texts stand on the name's baseline.
    const int baseline = textRect.top() + (textRect.height() - nameMetrics.height()) / 2 + nameMetrics.ascent();
    // The style measures the text rectangle on the name alone; the suffix may
    // use the rest of the row.
    const int available = item.rect.right() - margin - (nameEnd + space);
    if (available <= 0)
        return;

    painter->save();
    painter->setFont(captionFont);
    painter->setPen(suffixColor(item));
    painter->drawText(QPoint(nameEnd + space, baseline), captionMetrics.elidedText(suffix, Qt::ElideRight, available));
    painter->restore();
}

QSize ModelRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString suffix = suffixOf(index);
    if (suffix.isEmpty())
        return size;
    // The hint was measured on the whole text in the row's font; the suffix is
    // drawn smaller, so measure the two parts as they are painted.
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QFontMetrics nameMetrics(item.font);
    const QFontMetrics captionMetrics(Style::font(Style::TextRole::caption));
    const int whole = nameMetrics.horizontalAdvance(item.text);
    const int parts = nameMetrics.horizontalAdvance(index.data(nameRole).toString() + u' ') +
                      captionMetrics.horizontalAdvance(suffix);
    size.setWidth(size.width() - whole + parts);
    return size;
}
