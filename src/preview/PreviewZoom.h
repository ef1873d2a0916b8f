#pragma once

#include "preview/ZoomPan.h"

#include <QPoint>
#include <QPointF>

#include <optional>

// The zoom and pan of one preview view and every way the user changes them:
// the zoom buttons, the scroll wheel and touchpad, a pinch, a drag and a
// double click. Widget-free, so the rules are tested without a window.
//
// Every zoom that has a pointer keeps the picture point under it fixed (see
// ZoomMath::zoomAround); each step starts from the zoom and pan as they stand.
// Pointer positions (`focal`) are measured from the centre of the area the
// picture is centred in, y downward.
class PreviewZoom
{
public:
    // How a pinch's cumulative scale is applied. The preview panel scales the
    // zoom and pan as they stand at each change; Quick Look recomputes every
    // change from the zoom, pan and pointer recorded when the pinch began.
    enum class PinchRule
    {
        incremental,
        anchored
    };

    static constexpr double kMinZoom = ZoomMath::kMinZoom;
    static constexpr double kMaxZoom = ZoomMath::kMaxZoom;
    // One press of a zoom button.
    static constexpr double kButtonStep = 0.5;
    // One scroll unit (a wheel notch) changes the zoom by this much.
    static constexpr double kWheelStep = 0.1;
    // The zoom a double click at 100 % goes to.
    static constexpr double kDoubleClickZoom = 2.0;
    // A touchpad reports pixels: this many make one scroll unit, about what a
    // wheel notch scrolls a list by.
    static constexpr double kPixelsPerScrollUnit = 20.0;
    // A wheel notch is 120 eighths of a degree.
    static constexpr double kAngleDeltaPerNotch = 120.0;

    explicit PreviewZoom(PinchRule rule = PinchRule::incremental) : m_rule(rule) {}

    double zoom() const { return m_state.zoom; }
    QPointF pan() const { return m_state.pan; }
    QPointF lastPan() const { return m_lastPan; }
    const ZoomPan &state() const { return m_state; }
    bool isPinching() const { return m_gestureStartZoom > 0; }

    bool canZoomIn() const { return m_state.zoom < kMaxZoom; }
    bool canZoomOut() const { return m_state.zoom > kMinZoom; }

    void zoomIn();
    void zoomOut();
    // Fit to view: 100 %, centred, no pinch under way.
    void reset();

    // The scroll units of a wheel or touchpad event, or none when the event
    // is not a zoom and should scroll whatever lies behind. It is a zoom
    // during a touchpad scroll or its momentum, with Ctrl held, or when it
    // moves more than a tenth of a unit. A positive value zooms in.
    static std::optional<double> wheelZoomUnits(QPoint angleDelta, QPoint pixelDelta, Qt::ScrollPhase phase,
                                                bool ctrlHeld);
    // One wheel step of `units` around `focal`. Returns whether anything changed.
    bool wheelStep(double units, QPointF focal);

    // A pinch: `cumulativeScale` is the gesture's scale since it began.
    void pinchChanged(double cumulativeScale, QPointF focal);
    void pinchEnded();

    // A drag moves the picture only while zoomed in.
    void dragChanged(QPointF translation);
    void dragEnded();

    // At 100 % zooms to 200 % around `focal`; zoomed in, returns to 100 %.
    void doubleClick(QPointF focal);

private:
    PinchRule m_rule;
    ZoomPan m_state;
    QPointF m_lastPan;
    // The zoom, pan and pointer when the current pinch began; zoom 0 outside a pinch.
    double m_gestureStartZoom = 0;
    QPointF m_gestureStartPan;
    QPointF m_gestureStartFocal;
};
