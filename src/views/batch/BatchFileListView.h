#pragma once

#include <QListView>
#include <QTimer>

class BatchFileListModel;

// The file list of a batch sheet: one painted row per file (no widget per
// row), alternating colours, no selection and no frame. While a file is in
// hand its spinner turns; only that row is repainted for it.
class BatchFileListView : public QListView
{
    Q_OBJECT
public:
    explicit BatchFileListView(BatchFileListModel *model, QWidget *parent = nullptr);

protected:
    // A change of status or spinner repaints the rows it touches; only other
    // changes lay the list out again (a list view lays out every row at any
    // change of data, which made each file of a long run cost as much as the
    // list is long).
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    BatchFileListModel *m_model;
    QTimer m_spinner;
};
