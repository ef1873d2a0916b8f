#include "views/search/SearchResultListView.h"

#include "views/search/SearchResultRowDelegate.h"
#include "views/search/SearchResultsModel.h"

#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>

SearchResultListView::SearchResultListView(SearchResultsModel &model, QWidget *parent)
    : QListView(parent), m_model(model)
{
    setObjectName(QStringLiteral("searchResultList"));
    setModel(&model);
    setItemDelegate(new SearchResultRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(false);
    // Opaque, in the panel's colour: a repaint of the rows then stops here
    // instead of repainting the backdrop and the panes beneath it.
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);

    m_scroll = new QPropertyAnimation(verticalScrollBar(), "value", this);
    m_scroll->setDuration(scrollDurationMs);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    // A new list starts at the top, without an animation left over.
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        m_scroll->stop();
        verticalScrollBar()->setValue(0);
    });
}

int SearchResultListView::contentHeight() const
{
    int height = 0;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, viewport()->width(), 0);
    for (int row = 0; row < m_model.rowCount(); ++row)
        height += itemDelegate()->sizeHint(option, m_model.index(row)).height();
    return height;
}

int SearchResultListView::scrollTarget() const
{
    return m_scroll->state() == QAbstractAnimation::Running ? m_scroll->endValue().toInt()
                                                            : verticalScrollBar()->value();
}

void SearchResultListView::centreResult(int result)
{
    const int row = m_model.rowOfResult(result);
    if (row < 0)
        return;
    // visualRect is relative to the current scroll position.
    const QRect rect = visualRect(m_model.index(row));
    const int current = verticalScrollBar()->value();
    const int centre = current + rect.center().y();
    const int target =
        std::clamp(centre - viewport()->height() / 2, verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
    if (target == scrollTarget())
        return;
    m_scroll->stop();
    m_scroll->setStartValue(current);
    m_scroll->setEndValue(target);
    m_scroll->start();
}

void SearchResultListView::mouseReleaseEvent(QMouseEvent *event)
{
    // Recorded before the base class reports the click, which may run a row.
    m_lastRelease = event->globalPosition();
    QListView::mouseReleaseEvent(event);
}
