/*
 * Shows a BatchFileListModel as a plain painted list and drives a timer that steps the model's
 * spinners only while some file is processing.
 */
#include "views/batch/BatchFileListView.h"

#include "views/batch/BatchFileListModel.h"
#include "views/batch/BatchFileRowDelegate.h"

BatchFileListView::BatchFileListView(BatchFileListModel *model, QWidget *parent) : QListView(parent), m_model(model)
{
    // A model without a parent becomes owned by the view and is deleted with it.
    if (!model->parent())
        model->setParent(this);
    setModel(model);
    setItemDelegate(new BatchFileRowDelegate(this));
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Steps of 80 ms turn the spinner about 12 times a second.
    m_spinner.setInterval(80);
    connect(&m_spinner, &QTimer::timeout, model, &BatchFileListModel::advanceSpinners);
    connect(model, &BatchFileListModel::fileInHandChanged, this, [this] {
        if (m_model->hasFileInHand() && !m_spinner.isActive())
            m_spinner.start();
        else if (!m_model->hasFileInHand())
            m_spinner.stop();
    });
}

void BatchFileListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    static const QList<int> keepSize{BatchFileListModel::StatusRole, Qt::ToolTipRole,
                                     BatchFileListModel::SpinPhaseRole};
    // An empty role list means any role may have changed, so it always takes the full list-view
    // path that lays the rows out again.
    const bool sizeKept =
        !roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [](int role) { return keepSize.contains(role); });
    if (sizeKept)
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    else
        QListView::dataChanged(topLeft, bottomRight, roles);
}
