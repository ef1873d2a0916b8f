#include "views/batch/BatchFileListView.h"

#include "views/batch/BatchFileListModel.h"
#include "views/batch/BatchFileRowDelegate.h"

BatchFileListView::BatchFileListView(BatchFileListModel *model, QWidget *parent) : QListView(parent), m_model(model)
{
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
    m_spinner.setInterval(80);
    connect(&m_spinner, &QTimer::timeout, model, &BatchFileListModel::advanceSpinners);
    connect(model, &BatchFileListModel::fileInHandChanged, this, [this] {
        if (m_model->hasFileInHand() && !m_spinner.isActive())
            m_spinner.start();
        else if (!m_model->hasFileInHand())
            m_spinner.stop();
    });
}
