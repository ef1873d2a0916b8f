/*
 * Marks the pane as scrolling on every real change of the offset, and clears the mark when the
 * single-shot timer runs out; each change restarts the quiet period.
 */
#include "explorer/ScrollTracker.h"

#include "explorer/ExplorerPaneState.h"

ScrollTracker::ScrollTracker(ExplorerPaneState &state, QObject *parent) : QObject(parent), m_state(state)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMilliseconds);
    connect(&m_debounce, &QTimer::timeout, this, [this] { m_state.setScrolling(false); });
}

void ScrollTracker::handleScrollOffsetChange(double offset)
{
    if (offset == m_scrollOffset)
        return;
    m_scrollOffset = offset;
    m_state.setScrolling(true);
    m_debounce.start();
}
