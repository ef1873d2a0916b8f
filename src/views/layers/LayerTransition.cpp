/*
 * Fades widgets in and out by drawing them through a graphics effect whose `progress` property,
 * driven by a QPropertyAnimation, sets both opacity and scale. `appear` puts the effect on the
 * live layer and animates 0 to 1, then removes the effect. `disappear` instead snapshots the layer
 * into a mouse-transparent label on the same parent and animates that from 1 to 0, so the real
 * layer can be deleted at once.
 */
#include "views/layers/LayerTransition.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

LayerTransitionEffect::LayerTransitionEffect(qreal fromScale, QObject *parent)
    : QGraphicsEffect(parent), m_fromScale(fromScale)
{
}

void LayerTransitionEffect::setProgress(qreal progress)
{
    // Clamping keeps opacity and scale in range whatever value is set; update() requests a repaint
    // with the new value.
    m_progress = std::clamp(progress, 0.0, 1.0);
    update();
}

void LayerTransitionEffect::draw(QPainter *painter)
{
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    // Linear blend from the start scale to 1, e.g. fromScale 0.95 at progress 0.5 gives 0.95 +
    // 0.05 × 0.5 = 0.975.
    const qreal scale = m_fromScale + (1.0 - m_fromScale) * m_progress;
    const QRectF bounds = boundingRect();
    const QPointF centre = bounds.center();
    painter->save();
    // Multiplies rather than replaces, so any opacity already on the painter still applies.
    painter->setOpacity(painter->opacity() * m_progress);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Translating to the centre, scaling and translating back makes the scale act about the
    // bounds' centre rather than the top-left corner.
    painter->translate(centre);
    painter->scale(scale, scale);
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

namespace LayerTransition {

QPropertyAnimation *appear(QWidget *layer, int durationMs, qreal fromScale)
{
    auto *effect = new LayerTransitionEffect(fromScale);
    // The member defaults to 1, so it is zeroed before attaching to keep the first painted frame
    // transparent.
    effect->setProgress(0.0);
    layer->setGraphicsEffect(effect);
    auto *animation = new QPropertyAnimation(effect, "progress", layer);
    animation->setObjectName(QStringLiteral("appearTransition"));
    animation->setDuration(durationMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QPointer<QWidget> guard(layer);
    // Removes the effect only if it is still the one this call installed, so an effect set on the
    // layer meanwhile is kept.
    QObject::connect(animation, &QPropertyAnimation::finished, layer, [guard, effect] {
        // Drawing through an effect costs a picture per frame; drop it once still.
        if (guard && guard->graphicsEffect() == effect)
            guard->setGraphicsEffect(nullptr);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

QPropertyAnimation *disappear(QWidget *layer, int durationMs, qreal toScale)
{
    QWidget *parent = layer->parentWidget();
    // No parent to host the picture, or nothing visible to fade: returns null without animating,
    // and callers must allow for that.
    if (!parent || !layer->isVisible())
        return nullptr;
    auto *picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("disappearingLayer"));
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setFocusPolicy(Qt::NoFocus);
    // The layer is rendered now, while it still exists, so the caller may delete it right after
    // this returns.
    picture->setPixmap(layer->grab());
    picture->setGeometry(layer->geometry());
    auto *effect = new LayerTransitionEffect(toScale, picture);
    picture->setGraphicsEffect(effect);
    picture->show();
    picture->raise();
    auto *animation = new QPropertyAnimation(effect, "progress", picture);
    animation->setDuration(durationMs);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // Deleting the picture also deletes its child effect and the animation.
    QObject::connect(animation, &QPropertyAnimation::finished, picture, &QObject::deleteLater);
    animation->start();
    return animation;
}

} // namespace LayerTransition
