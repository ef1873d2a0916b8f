#include "views/layers/ModalOverlay.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

ModalOverlay::ModalOverlay(QWidget *content, QSize fixedSize, bool dismissOnTap, std::function<void()> onBackdropClick,
                           QWidget *parent)
    : QWidget(parent), m_content(content), m_fixedSize(fixedSize), m_dismissOnTap(dismissOnTap),
      m_onBackdropClick(std::move(onBackdropClick))
{
    setObjectName(QStringLiteral("modalOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);

    // The shadow is painted here, under the frame: the content repaints only
    // what changes in it, and nothing below it is painted again. The rounded
    // clip is the inner widget's mask.
    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("modalFrame"));
    auto *frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);

    m_clip = new QScrollArea(m_frame);
    auto *scroll = static_cast<QScrollArea *>(m_clip);
    scroll->setObjectName(QStringLiteral("modalContentScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setAutoFillBackground(true);
    scroll->setBackgroundRole(QPalette::Window);
    content->setAutoFillBackground(true);
    scroll->setWidget(content);
    frameLayout->addWidget(scroll);
    // Content sized by its own hint (the progress card) grows as it goes:
    // the error list and the Done button appear at the end of a run.
    content->installEventFilter(this);
    placeFrame();
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && m_fixedSize.isEmpty() && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &ModalOverlay::placeFrame, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void ModalOverlay::placeFrame()
{
    // A content's hint can be below its fixed width (the progress card's).
    const QSize wanted =
        m_fixedSize.isEmpty()
            ? m_content->sizeHint().expandedTo(m_content->minimumSizeHint()).expandedTo(m_content->minimumSize())
            : m_fixedSize;
    if (!m_fixedSize.isEmpty())
        m_content->setMinimumSize(m_fixedSize);
    const QSize room = (size() - QSize(2 * minimumMargin, 2 * minimumMargin)).expandedTo(QSize(1, 1));
    const QSize shown = wanted.boundedTo(room);
    const QRect frame(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    if (frame != m_frame->geometry())
        update(QRegion(m_shadow.extent(m_frame->geometry())) + QRegion(m_shadow.extent(frame)));
    m_frame->setGeometry(frame);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(shown)), cornerRadius, cornerRadius);
    m_clip->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}

void ModalOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(255 * backdropOpacity)));
    m_shadow.paint(painter, m_frame->geometry());
}

void ModalOverlay::mousePressEvent(QMouseEvent *event)
{
    // The backdrop takes every press, so nothing below it can be used.
    event->accept();
    m_pressedOnBackdrop = !m_frame->geometry().contains(event->position().toPoint());
}

void ModalOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap is a press and release both on the backdrop.
    event->accept();
    const bool tap = m_pressedOnBackdrop && !m_frame->geometry().contains(event->position().toPoint());
    m_pressedOnBackdrop = false;
    if (tap && m_dismissOnTap && m_onBackdropClick)
        m_onBackdropClick();
}

void ModalOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFrame();
}
