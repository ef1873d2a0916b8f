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

private:
    BatchFileListModel *m_model;
    QTimer m_spinner;
};
