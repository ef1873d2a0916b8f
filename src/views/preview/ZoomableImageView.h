#pragma once

#include "preview/PreviewImage.h"
#include "preview/PreviewZoom.h"

#include <QColor>
#include <QPointF>
#include <QVariantAnimation>
#include <QWidget>

// A picture centred in this widget, zoomed and panned by the wheel, the
// touchpad, a pinch, a drag and a double click. The preview panel and Quick
// Look both use it, each with its own look and pinch rule; the rules
// themselves live in PreviewZoom.
//
// Painting draws only the visible part of the picture, from the smallest of
// its prepared copies that still has a pixel for every device pixel, so a
// 50-megapixel photo at 1000 % costs what the widget's own area costs.
//
// Wheel and touchpad scrolling zoom while the pointer is over the picture's
// unpanned frame; a scroll that is not a zoom (see PreviewZoom::wheelZoomUnits)
// and any scroll beside the picture are left to the widgets behind.
class ZoomableImageView : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        // Points kept free around the fitted picture, over both sides together.
        double fitMargin = 0;
        double cornerRadius = 0;
        QColor shadowColor = QColor(0, 0, 0, 0);
        double shadowRadius = 0;
        double shadowOffsetY = 0;
        PreviewZoom::PinchRule pinchRule = PreviewZoom::PinchRule::incremental;
    };

    // A drag starts once the pointer has moved this far with the button down.
    static constexpr int kDragThreshold = 10;
    // Buttons, keys and double clicks ease to their new zoom in this time.
    static constexpr int kZoomAnimationMs = 200;
    // A wheel or touchpad step eases in this time.
    static constexpr int kWheelAnimationMs = 100;

    explicit ZoomableImageView(const Look &look, QWidget *parent = nullptr);

    void setImage(PreviewImagePtr image);
    const PreviewImagePtr &image() const { return m_image; }

    // The zoom and pan as they will be when any animation has ended.
    const PreviewZoom &zoom() const { return m_zoom; }
    // The zoom and pan drawn right now.
    const ZoomPan &shownState() const { return m_shown; }

    void zoomIn();
    void zoomOut();
    void resetZoom();
    // Drops any animation and shows 100 %, centred.
    void resetZoomNow();

    // The picture's size in points (pixels over the device pixel ratio).
    QSizeF imageSizeInPoints() const;
    // Where the picture is drawn now, in this widget's coordinates.
    QRectF imageFrame() const;
    // The pointer's offset from the centre of the area the picture is centred in.
    QPointF focalPoint(QPointF position) const;

Q_SIGNALS:
    // After every change of the zoom or pan.
    void zoomChanged();
    // A single click beside the picture.
    void clickedBesideImage();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void applyNow();
    void applyAnimated(int durationMs);
    void paintShadow(QPainter &painter, const QRectF &frame) const;
    void updateCursor();

    Look m_look;
    PreviewImagePtr m_image;
    PreviewZoom m_zoom;
    ZoomPan m_shown;
    ZoomPan m_animationStart;
    QVariantAnimation m_animation;
    double m_pinchScale = 1.0;
    bool m_pinchBegun = false;
    QPointF m_pressPosition;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_pressBesideImage = false;
};
