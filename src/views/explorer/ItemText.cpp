/*
 * Turns file names into drawable text and draws it. displayable replaces control characters and
 * line or paragraph separators with spaces. drawWrapped lays a name out on up to a given number of
 * lines, eliding the last one, and drawElided draws one elided line. captionFont derives the
 * smaller font that both delegates use.
 */
#include "views/explorer/ItemText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace ItemText {

QString displayable(const QString &name)
{
    QString text = name;
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return text;
}

void drawWrapped(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, int maxLines,
                 Qt::Alignment alignment)
{
    const QString shown = displayable(text);
    const QFontMetricsF metrics(font);
    QTextLayout layout(shown, font);
    QTextOption option;
    // Breaks at word boundaries where possible and anywhere otherwise, so a long name without
    // spaces still wraps.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    QList<QPair<int, int>> lines; // start, length
    layout.beginLayout();
    // Stops at maxLines even when text remains; the leftover is folded into the last line below.
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width());
        lines.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    painter.save();
    painter.setFont(font);
    qreal y = rect.top();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i == lines.size() - 1;
        // The last line takes the rest of the text, elided to fit.
        QString lineText = last ? shown.mid(lines[i].first) : shown.mid(lines[i].first, lines[i].second);
        // Trimming drops the spaces a wrap leaves at the ends of a line.
        lineText = metrics.elidedText(lineText.trimmed(), Qt::ElideRight, rect.width());
        const QRectF lineRect(rect.left(), y, rect.width(), metrics.lineSpacing());
        // Each line is drawn on its own as a single line, one line spacing below the previous one.
        painter.drawText(lineRect, int(alignment | Qt::AlignTop) | Qt::TextSingleLine, lineText);
        y += metrics.lineSpacing();
    }
    painter.restore();
}

void drawElided(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, Qt::Alignment alignment)
{
    const QString shown = displayable(text);
    const QFontMetricsF metrics(font);
    painter.save();
    painter.setFont(font);
    painter.drawText(rect, int(alignment) | Qt::TextSingleLine,
                     metrics.elidedText(shown, Qt::ElideRight, rect.width()));
    painter.restore();
}

QFont captionFont(const QFont &base)
{
    QFont font = base;
    // Point-sized fonts shrink by two points with a floor of 6, and pixel-sized fonts by two
    // pixels with a floor of 8. For example, 13pt becomes 11pt and 7pt becomes 6pt.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(std::max(6.0, font.pointSizeF() - 2.0));
    else
        font.setPixelSize(std::max(8, font.pixelSize() - 2));
    return font;
}

} // namespace ItemText
