#pragma once

#include "views/style/SoftShadow.h"

#include <QSize>
#include <QWidget>

#include <functional>

// The common decoration of the sheets and the progress overlay: a backdrop of
// black at 40 % over the whole detail column that takes every click outside
// the content, and the content centred above it in a rounded frame with a
// soft shadow. A click on the backdrop calls `onBackdropClick` when the
// overlay was made dismissable; clicks on the content never reach it.
//
// A fixed content size is an upper bound: where the column is smaller the
// frame shrinks (the content scrolls), so no button is cut off.
class ModalOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal backdropOpacity = 0.4;
    static constexpr int cornerRadius = 12;
    static constexpr int shadowBlurRadius = 30;
    static constexpr int shadowOffsetY = 10;
    static constexpr qreal shadowOpacity = 0.3;
    // Room kept between a shrunken frame and the column's edges.
    static constexpr int minimumMargin = 16;

    // `fixedSize` empty: the content's own size hint.
    ModalOverlay(QWidget *content, QSize fixedSize, bool dismissOnTap, std::function<void()> onBackdropClick,
                 QWidget *parent);

    QWidget *content() const { return m_content; }
    QWidget *frame() const { return m_frame; }
    bool dismissOnTap() const { return m_dismissOnTap; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeFrame();

    QWidget *m_content = nullptr;
    QWidget *m_frame = nullptr;
    QWidget *m_clip = nullptr;
    QSize m_fixedSize;
    bool m_dismissOnTap = false;
    bool m_pressedOnBackdrop = false;
    std::function<void()> m_onBackdropClick;
    SoftShadow m_shadow{shadowBlurRadius, cornerRadius, shadowOpacity, shadowOffsetY};
};
