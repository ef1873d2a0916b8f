#include "views/preview/ZoomableImageView.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace {
// The soft shadow is drawn as this many rings fading outward, which looks
// like a blur at a fraction of a real blur's cost.
constexpr int kShadowRings = 6;

ZoomPan interpolate(const ZoomPan &from, const ZoomPan &to, double t)
{
    return ZoomPan{from.zoom + (to.zoom - from.zoom) * t, from.pan + (to.pan - from.pan) * t};
}
} // namespace

ZoomableImageView::ZoomableImageView(const Look &look, QWidget *parent)
    : QWidget(parent), m_look(look), m_zoom(look.pinchRule)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = interpolate(m_animationStart, m_zoom.state(), value.toDouble());
        update();
    });
}

void ZoomableImageView::setImage(PreviewImagePtr image)
{
    if (image == m_image)
        return;
    m_image = std::move(image);
    update();
}

QSizeF ZoomableImageView::imageSizeInPoints() const
{
    if (!m_image)
        return {};
    return QSizeF(m_image->size()) / devicePixelRatioF();
}

QRectF ZoomableImageView::imageFrame() const
{
    return ZoomMath::imageFrame(imageSizeInPoints(), QRectF(rect()), m_look.fitMargin, m_shown);
}

QPointF ZoomableImageView::focalPoint(QPointF position) const
{
    return position - QRectF(rect()).center();
}

void ZoomableImageView::applyNow()
{
    m_animation.stop();
    m_shown = m_zoom.state();
    updateCursor();
    update();
    Q_EMIT zoomChanged();
}

void ZoomableImageView::applyAnimated(int durationMs)
{
    m_animation.stop();
    m_animation.setDuration(durationMs);
    m_animationStart = m_shown;
    updateCursor();
    Q_EMIT zoomChanged();
    if (!isVisible()) {
        m_shown = m_zoom.state();
        return;
    }
    m_animation.start();
}

void ZoomableImageView::zoomIn()
{
    m_zoom.zoomIn();
    applyAnimated(kZoomAnimationMs);
}

void ZoomableImageView::zoomOut()
{
    m_zoom.zoomOut();
    applyAnimated(kZoomAnimationMs);
}

void ZoomableImageView::resetZoom()
{
    m_zoom.reset();
    applyAnimated(kZoomAnimationMs);
}

void ZoomableImageView::resetZoomNow()
{
    m_zoom.reset();
    m_pinchBegun = false;
    m_dragging = m_pressed = false;
    applyNow();
}

void ZoomableImageView::updateCursor()
{
    if (m_dragging)
        setCursor(Qt::ClosedHandCursor);
    else if (m_zoom.zoom() > PreviewZoom::kMinZoom)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

void ZoomableImageView::paintShadow(QPainter &painter, const QRectF &frame) const
{
    if (m_look.shadowColor.alpha() == 0 || m_look.shadowRadius <= 0)
        return;
    const QRectF shadow = frame.translated(0, m_look.shadowOffsetY);
    if (!shadow.adjusted(-m_look.shadowRadius, -m_look.shadowRadius, m_look.shadowRadius, m_look.shadowRadius)
             .intersects(rect()))
        return;
    // The picture covers the shadow's middle: only what lies beside it is
    // painted, so a zoomed picture filling the view costs no shadow at all.
    const QRegion beside = QRegion(rect()).subtracted(QRegion(frame.toAlignedRect()));
    if (beside.isEmpty())
        return;
    painter.save();
    painter.setClipRegion(beside);
    painter.setPen(Qt::NoPen);
    QColor ring = m_look.shadowColor;
    for (int i = kShadowRings; i >= 1; --i) {
        const double spread = m_look.shadowRadius * i / kShadowRings;
        ring.setAlphaF(m_look.shadowColor.alphaF() * 2.0 / (kShadowRings + 1) * (1.0 - double(i - 1) / kShadowRings));
        painter.setBrush(ring);
        painter.drawRoundedRect(shadow.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
                                m_look.cornerRadius + spread / 2, m_look.cornerRadius + spread / 2);
    }
    painter.restore();
}

void ZoomableImageView::paintEvent(QPaintEvent *event)
{
    if (!m_image)
        return;
    const QRectF frame = imageFrame();
    const QRectF visible = frame.intersected(QRectF(event->rect()));
    if (visible.isEmpty() || frame.width() <= 0)
        return;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintShadow(painter, frame);

    // The rounded corners need a clip only while one of them is on screen.
    const QRectF area(rect());
    const bool cornerShown = area.contains(frame.topLeft()) || area.contains(frame.topRight()) ||
                             area.contains(frame.bottomLeft()) || area.contains(frame.bottomRight());
    if (m_look.cornerRadius > 0 && cornerShown) {
        QPainterPath path;
        path.addRoundedRect(frame, m_look.cornerRadius, m_look.cornerRadius);
        painter.setClipPath(path);
    }

    const double devicePixelsPerPixel = frame.width() * devicePixelRatioF() / m_image->size().width();
    const QImage &level = m_image->levelFor(devicePixelsPerPixel);
    const double levelPerPoint = level.width() / frame.width();
    const QRectF source((visible.topLeft() - frame.topLeft()) * levelPerPoint, visible.size() * levelPerPoint);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A smooth transform samples about two by two pixels for each one drawn:
    // from a copy more than twice the size shown (a picture held without its
    // half-size copy, or one smaller than the copies go), it would skip
    // pixels and shimmer. Such a copy's visible part is averaged down first.
    const double levelPerDevicePixel = levelPerPoint / devicePixelRatioF();
    if (levelPerDevicePixel > 2.0) {
        const QRect whole = source.toAlignedRect().intersected(level.rect());
        const QSize shown = (QSizeF(whole.size()) / levelPerDevicePixel).toSize().expandedTo(QSize(1, 1));
        const QRectF target(frame.topLeft() + QPointF(whole.topLeft()) / levelPerPoint,
                            QSizeF(whole.size()) / levelPerPoint);
        painter.drawImage(target, PreviewImage::shrunkPart(level, whole, shown));
        return;
    }
    painter.drawImage(visible, level, source);
}

void ZoomableImageView::wheelEvent(QWheelEvent *event)
{
    const auto units = PreviewZoom::wheelZoomUnits(event->angleDelta(), event->pixelDelta(), event->phase(),
                                                   event->modifiers().testFlag(Qt::ControlModifier));
    const QRectF capture =
        ZoomMath::unshiftedImageFrame(imageSizeInPoints(), QRectF(rect()), m_look.fitMargin, m_zoom.zoom());
    if (!units || !m_image || !capture.contains(event->position())) {
        event->ignore();
        return;
    }
    event->accept();
    // Each step starts from the zoom and pan as they will be, so quick turns
    // add up; the picture eases from where it is drawn now. Zoom and pan
    // change in proportion on the way, so while the pointer rests the point
    // under it stays put all along, not only at the end.
    if (m_zoom.wheelStep(*units, focalPoint(event->position())))
        applyAnimated(kWheelAnimationMs);
}

bool ZoomableImageView::event(QEvent *event)
{
    if (event->type() != QEvent::NativeGesture)
        return QWidget::event(event);
    auto *gesture = static_cast<QNativeGestureEvent *>(event);
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        m_pinchScale = 1.0;
        m_pinchBegun = false;
        break;
    case Qt::ZoomNativeGesture:
        if (!m_image)
            break;
        // Each event carries the change since the last one; the rules want
        // the scale since the pinch began.
        m_pinchScale *= 1.0 + gesture->value();
        m_pinchBegun = true;
        m_zoom.pinchChanged(m_pinchScale, focalPoint(gesture->position()));
        applyNow();
        break;
    case Qt::EndNativeGesture:
        if (m_pinchBegun) {
            m_pinchBegun = false;
            const bool snapsBack = m_zoom.zoom() <= PreviewZoom::kMinZoom;
            m_zoom.pinchEnded();
            snapsBack ? applyAnimated(kZoomAnimationMs) : applyNow();
        }
        break;
    default:
        return QWidget::event(event);
    }
    event->accept();
    return true;
}

void ZoomableImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressPosition = event->position();
    m_pressBesideImage = !m_image || !imageFrame().contains(event->position());
    event->accept();
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF translation = event->position() - m_pressPosition;
    if (!m_dragging && QLineF(QPointF(), translation).length() < kDragThreshold)
        return;
    m_dragging = true;
    const QPointF before = m_zoom.pan();
    m_zoom.dragChanged(translation);
    if (m_zoom.pan() != before)
        applyNow();
    else
        updateCursor();
}

void ZoomableImageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        m_zoom.dragEnded();
        updateCursor();
        return;
    }
    if (m_pressBesideImage)
        Q_EMIT clickedBesideImage();
}

void ZoomableImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_image || !imageFrame().contains(event->position())) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    m_pressed = false;
    m_zoom.doubleClick(focalPoint(event->position()));
    applyAnimated(kZoomAnimationMs);
}
