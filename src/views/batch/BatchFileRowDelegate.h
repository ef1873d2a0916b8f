#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

// Paints one row of a batch sheet's file list (BatchFileListModel): the
// status icon (pending circle, turning spinner, check, skip arrow, cross),
// the name cut in the middle with an orange "RAW" tag below it for RAW
// files, and the size at the right end when the list shows sizes.
class BatchFileRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit BatchFileRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QIcon m_pending;
    QIcon m_completed;
    QIcon m_skipped;
    QIcon m_failed;
};
