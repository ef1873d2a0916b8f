#pragma once

#include <QListView>

class QPropertyAnimation;
class SearchResultsModel;

// The palette's scrolling list of rows. It is as tall as its rows, up to
// maximumListHeight, and centres the highlighted row with a short ease-out
// scroll whenever the highlight moves.
class SearchResultListView : public QListView
{
    Q_OBJECT
public:
    static constexpr int maximumListHeight = 440;
    static constexpr int scrollDurationMs = 200;

    explicit SearchResultListView(SearchResultsModel &model, QWidget *parent = nullptr);

    // The height of all rows together.
    int contentHeight() const;
    // Scrolls so that the row of result `result` is centred (animated).
    void centreResult(int result);
    // Where a running scroll animation ends (the current position when none runs).
    int scrollTarget() const;
    // Where the last click on the list was let go, in screen coordinates.
    QPointF lastReleasePosition() const { return m_lastRelease; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    SearchResultsModel &m_model;
    QPropertyAnimation *m_scroll = nullptr;
    QPointF m_lastRelease;
};
