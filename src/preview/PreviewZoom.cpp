/*
 * Applies each user action to the zoom and pan. m_lastPan is where a drag starts from and is
 * refreshed after every step that moves the picture; the gesture-start fields are set by the first
 * pinchChanged and cleared by pinchEnded or reset, and a start zoom above zero marks a pinch under
 * way.
 */
#include "preview/PreviewZoom.h"

#include <algorithm>
#include <cmath>

namespace {
// A move smaller than this is noise, not a zoom (unless something else says it is).
constexpr double kWheelNoise = 0.1;
} // namespace

void PreviewZoom::zoomIn()
{
    m_state.zoom = std::min(kMaxZoom, m_state.zoom + kButtonStep);
}

void PreviewZoom::zoomOut()
{
    m_state.zoom = std::max(kMinZoom, m_state.zoom - kButtonStep);
    // Reaching 100 % also drops the pan, as the picture fits whole again.
    if (m_state.zoom <= kMinZoom)
        m_state.pan = m_lastPan = QPointF();
}

void PreviewZoom::reset()
{
    m_state = ZoomPan{};
    m_lastPan = QPointF();
    m_gestureStartZoom = 0;
    m_gestureStartPan = m_gestureStartFocal = QPointF();
}

std::optional<double> PreviewZoom::wheelZoomUnits(QPoint angleDelta, QPoint pixelDelta, Qt::ScrollPhase phase,
                                                  bool ctrlHeld)
{
    // A touchpad's pixels take precedence over the wheel's angle: 40 pixels or 240 eighths of a
    // degree both give 2 units.
    const double units =
        !pixelDelta.isNull() ? pixelDelta.y() / kPixelsPerScrollUnit : angleDelta.y() / kAngleDeltaPerNotch;
    const bool isZoom =
        phase == Qt::ScrollUpdate || phase == Qt::ScrollMomentum || ctrlHeld || std::abs(units) > kWheelNoise;
    if (!isZoom)
        return std::nullopt;
    return units;
}

bool PreviewZoom::wheelStep(double units, QPointF focal)
{
    // Two units at zoom 1 aim at 1.2; a step past a bound stops at it, and one already at the
    // bound changes nothing and reports false.
    const double target = std::clamp(m_state.zoom + units * kWheelStep, kMinZoom, kMaxZoom);
    if (target == m_state.zoom)
        return false;
    m_state = ZoomMath::zoomAround(m_state, target, focal);
    m_lastPan = m_state.pan;
    return true;
}

void PreviewZoom::pinchChanged(double cumulativeScale, QPointF focal)
{
    // Only the first change of a pinch records where it began; anchored pinches recompute from
    // this record each time.
    if (m_gestureStartZoom <= 0) {
        m_gestureStartZoom = m_state.zoom;
        m_gestureStartPan = m_state.pan;
        m_gestureStartFocal = focal;
    }
    // A cumulative scale of 1.5 from a start of 2 gives 3, clamped to [1, 10].
    const double target = std::clamp(cumulativeScale * m_gestureStartZoom, kMinZoom, kMaxZoom);
    if (m_rule == PinchRule::anchored)
        m_state = ZoomMath::zoomAround(ZoomPan{m_gestureStartZoom, m_gestureStartPan}, target, m_gestureStartFocal);
    else
        m_state = ZoomMath::zoomAround(m_state, target, focal);
}

void PreviewZoom::pinchEnded()
{
    m_gestureStartZoom = 0;
    m_lastPan = m_state.pan;
    if (m_state.zoom <= kMinZoom)
        reset();
}

void PreviewZoom::dragChanged(QPointF translation)
{
    // The translation is added to the pan as it stood when the drag began, not summed per event;
    // at 100 % the drag is ignored.
    if (m_state.zoom > kMinZoom)
        m_state.pan = m_lastPan + translation;
}

void PreviewZoom::dragEnded()
{
    m_lastPan = m_state.pan;
}

void PreviewZoom::doubleClick(QPointF focal)
{
    if (m_state.zoom > kMinZoom) {
        reset();
        return;
    }
    m_state = ZoomMath::zoomAround(m_state, kDoubleClickZoom, focal);
    m_lastPan = m_state.pan;
}
