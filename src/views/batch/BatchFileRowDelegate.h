#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QIcon>
#include <QPixmap>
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
    // The symbol of a status as a picture for the painter's device, made once
    // per pixel ratio: drawn as an icon, each row's paint would parse and
    // render the symbol anew.
    const QPixmap &statusPicture(const QIcon &icon, qreal pixelRatio) const;

    // The row's fonts and their measures, looked up once: a list lays out
    // every row to size itself.
    QFont m_nameFont;
    QFont m_rawFont;
    QFont m_sizeFont;
    QFontMetrics m_nameMetrics;
    QFontMetrics m_rawMetrics;
    QFontMetrics m_sizeMetrics;
    QIcon m_pending;
    QIcon m_completed;
    QIcon m_skipped;
    QIcon m_failed;
    mutable QHash<const QIcon *, QPixmap> m_pictures;
    mutable qreal m_pictureRatio = 0;
};
