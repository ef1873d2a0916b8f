#pragma once

#include <QObject>
#include <QTimer>

class ExplorerPaneState;

// Follows the grid's scroll offset and marks the pane as scrolling from the
// first movement until the offset has rested for a short while; thumbnails are
// not requested meanwhile. The offset is the content's top edge in viewport
// coordinates: 0 at the top, -d after scrolling down by d.
class ScrollTracker : public QObject
{
    Q_OBJECT
public:
    // Quiet time after the last movement before the grid counts as at rest.
    static constexpr int debounceMilliseconds = 150;

    explicit ScrollTracker(ExplorerPaneState &state, QObject *parent = nullptr);

    double scrollOffset() const { return m_scrollOffset; }
    void handleScrollOffsetChange(double offset);

private:
    ExplorerPaneState &m_state;
    double m_scrollOffset = 0;
    QTimer m_debounce;
};
