#pragma once

#include <QGraphicsEffect>

class QPropertyAnimation;
class QWidget;

// Draws a layer faded and scaled about its centre; `progress` runs from 0
// (transparent, at `fromScale`) to 1 (opaque, full size).
class LayerTransitionEffect : public QGraphicsEffect
{
    Q_OBJECT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress)
public:
    explicit LayerTransitionEffect(qreal fromScale, QObject *parent = nullptr);

    qreal progress() const { return m_progress; }
    qreal fromScale() const { return m_fromScale; }
    void setProgress(qreal progress);

protected:
    void draw(QPainter *painter) override;

private:
    qreal m_fromScale;
    qreal m_progress = 1.0;
};

// The fades of the window's layers. Both run on the UI thread and leave the
// layer itself as it was: the layer takes its keys and clicks all along.
namespace LayerTransition {

// Fades `layer` in (and grows it from `fromScale`, 1 for a plain fade) over
// `durationMs`; the effect is removed at the end. The animation is a child of
// the layer named "appearTransition".
QPropertyAnimation *appear(QWidget *layer, int durationMs, qreal fromScale = 1.0);

// Leaves a picture of `layer` in its place that fades out (and shrinks to
// `toScale`) over `durationMs` and then deletes itself, so the caller can
// remove the layer at once. The picture ignores the mouse and is named
// "disappearingLayer"; the animation is its child.
QPropertyAnimation *disappear(QWidget *layer, int durationMs, qreal toScale = 1.0);

} // namespace LayerTransition
