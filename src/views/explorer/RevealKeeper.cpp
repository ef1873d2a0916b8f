/*
 * Keeps a requested row scrolled into view until the user takes over. reveal stores the row as a
 * persistent index and scrolls once. keep repeats that scroll whenever the vertical scroll range
 * changes or the viewport is resized. Any mouse press, wheel or key event, and any scroll bar
 * action, drops the row.
 */
#include "views/explorer/RevealKeeper.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QScrollBar>

RevealKeeper::RevealKeeper(QAbstractItemView &view) : QObject(&view), m_view(view)
{
    // Mouse and wheel events arrive at the viewport, and key presses at the view itself, so both
    // are filtered.
    view.installEventFilter(this);
    view.viewport()->installEventFilter(this);
    QScrollBar *bar = view.verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &RevealKeeper::keep);
    connect(bar, &QScrollBar::actionTriggered, this, [this] { m_row = QPersistentModelIndex(); });
}

void RevealKeeper::reveal(int row)
{
    // A persistent index becomes invalid when its row is removed or the model is reset, which
    // turns keep into a no-op; without a model the index starts out invalid.
    m_row = m_view.model() ? QPersistentModelIndex(m_view.model()->index(row, 0)) : QPersistentModelIndex();
    keep();
}

void RevealKeeper::keep()
{
    if (m_row.isValid())
        m_view.scrollTo(m_row, QAbstractItemView::EnsureVisible);
}

bool RevealKeeper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        m_row = QPersistentModelIndex();
        break;
    case QEvent::Resize:
        if (watched == m_view.viewport())
            keep();
        break;
    default:
        break;
    }
    // The filter only watches events and never consumes them.
    return QObject::eventFilter(watched, event);
}
