/*
 * Draws word-wrapped plain text cut to a line limit by doing its own layout instead of QLabel's.
 * clampedLines wraps the text with QTextLayout at a given width and folds everything past the
 * allowed lines into one elided last line. paintEvent, heightForWidth and shownText all call it
 * with the same font and content width, so the drawn lines, the reported height and the returned
 * text agree. QLabel still stores the full text.
 */
#include "views/info/LineClampLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

LineClampLabel::LineClampLabel(const QString &text, int maxLines, QWidget *parent)
    : QLabel(text, parent), m_maxLines(std::max(1, maxLines))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The Ignored horizontal policy lets layouts shrink the label below its text width, since
    // overflowing text is elided rather than given room.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QStringList LineClampLabel::clampedLines(const QString &text, const QFont &font, int width, int maxLines)
{
    // Empty text or no width yields no lines; heightForWidth still reserves one line in that case.
    if (text.isEmpty() || width <= 0)
        return {};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With maxLines 3, lines one and two are kept as laid out, and the third takes everything
        // from its start to the end of the text, elided to the width; with maxLines 1 the very
        // first line is elided.
        if (lines.size() == maxLines - 1) {
            // The last line allowed takes the whole rest, cut to fit.
            const QString rest = text.mid(line.textStart());
            lines.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        // Trimmed, so a space left at the wrap point does not count against the line when it is
        // drawn.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QString LineClampLabel::shownText() const
{
    return clampedLines(text(), font(), contentsRect().width(), m_maxLines).join(QLatin1Char('\n'));
}

int LineClampLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // Removes the horizontal margins so the width matches contentsRect(), which paintEvent wraps
    // against.
    const qsizetype lines = clampedLines(text(), font(), width - margins.left() - margins.right(), m_maxLines).size();
    return int(std::max<qsizetype>(1, lines)) * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

QSize LineClampLabel::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    // The height follows the current width; a width of 0, as before the first layout, is raised to
    // 1.
    return {hint.width(), heightForWidth(std::max(1, width()))};
}

QSize LineClampLabel::minimumSizeHint() const
{
    // No minimum width, so the label can shrink completely, but it always keeps one line of
    // height.
    return {0, fontMetrics().lineSpacing()};
}

void LineClampLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // QLabel's own painting is replaced, so the foreground colour and font are applied here by
    // hand.
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    const QRect area = contentsRect();
    const int lineHeight = fontMetrics().lineSpacing();
    int top = area.top();
    for (const QString &line : clampedLines(text(), font(), area.width(), m_maxLines)) {
        painter.drawText(QRect(area.left(), top, area.width(), lineHeight),
                         (alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop, line);
        top += lineHeight;
    }
}
