/*
 * Keeps a minimum, a maximum and a value, clamps every change into range and calls update() only
 * when something changed. The repaint then draws the style's horizontal progress bar with its text
 * hidden.
 */
#include "views/batch/ProgressLine.h"

#include <QStyleOptionProgressBar>
#include <QStylePainter>

ProgressLine::ProgressLine(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressLine::setRange(int minimum, int maximum)
{
    if (minimum == m_minimum && maximum == m_maximum)
        return;
    m_minimum = minimum;
    // A maximum below the minimum collapses the range: setRange(10, 5) gives 10..10.
    m_maximum = std::max(minimum, maximum);
    // The current value is pulled into the new range, so it can never lie outside what is painted.
    m_value = std::clamp(m_value, m_minimum, m_maximum);
    update();
}

void ProgressLine::setValue(int value)
{
    // Clamping before the comparison means repeated out-of-range values cause no repaint.
    value = std::clamp(value, m_minimum, m_maximum);
    if (value == m_value)
        return;
    m_value = value;
    update();
}

QSize ProgressLine::sizeHint() const
{
    // As QProgressBar measures itself.
    QStyleOptionProgressBar option;
    option.initFrom(this);
    option.state |= QStyle::State_Horizontal;
    const int chunk = style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, &option, this);
    // Seven chunks of at least 9px plus four digit widths, by the font height plus 8. With 9px
    // chunks and 7px digits the width is 63 + 28 = 91, before the style adds its frame.
    const QSize size(std::max(9, chunk) * 7 + fontMetrics().horizontalAdvance(u'0') * 4, fontMetrics().height() + 8);
    return style()->sizeFromContents(QStyle::CT_ProgressBar, &option, size, this);
}

void ProgressLine::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QStylePainter painter(this);
    QStyleOptionProgressBar option;
    option.initFrom(this);
    option.minimum = m_minimum;
    option.maximum = m_maximum;
    option.progress = m_value;
    option.textVisible = false;
    option.state |= QStyle::State_Horizontal;
    painter.drawControl(QStyle::CE_ProgressBar, option);
}
