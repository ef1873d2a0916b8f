/*
 * Draws a faint full circle with a brighter 100-degree arc, which a timer moves forward while the
 * widget is visible.
 */
#include "views/preview/BusySpinner.h"

#include <QPainter>

namespace {
constexpr int kFrameMs = 50;
// Each 50 ms frame turns the arc by 30 degrees, which makes a full turn every 12 frames, or 600
// ms.
constexpr int kDegreesPerFrame = 30;
} // namespace

BusySpinner::BusySpinner(double scale, QColor color, QWidget *parent) : QWidget(parent), m_scale(scale), m_color(color)
{
    // The fixed size is the 20-point square times the scale: a scale of 1.5 gives 30 × 30.
    setFixedSize(sizeHint());
    m_timer.setInterval(kFrameMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + kDegreesPerFrame) % 360;
        update();
    });
}

QSize BusySpinner::sizeHint() const
{
    const int side = qRound(kNormalSize * m_scale);
    return QSize(side, side);
}

void BusySpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The timer starts on show and stops on hide, so isSpinning is true only while the widget is
    // visible.
    m_timer.start();
}

void BusySpinner::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An invalid colour, which is the default argument, falls back to the palette's text colour.
    const QColor color = m_color.isValid() ? m_color : palette().color(QPalette::WindowText);
    const double pen = 2.0 * m_scale;
    // Insetting by the pen width keeps the stroke inside the widget.
    const QRectF circle = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    QColor track = color;
    track.setAlphaF(0.2);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(circle);
    painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt arc angles are in sixteenths of a degree, with positive angles counter-clockwise, so the
    // growing negative start moves the arc clockwise.
    painter.drawArc(circle, -m_angle * 16, 100 * 16);
}
