#pragma once

#include <QObject>
#include <QPersistentModelIndex>

class QAbstractItemView;

// Brings a row that the pane was asked to show (a file chosen in the palette)
// into view with the least scroll that shows it, and keeps it there while the
// view settles: the bars under a freshly listed folder, its statistics and a
// delayed relayout can change the viewport after the first scroll. The row is
// let go as soon as the user scrolls, clicks or types in the view, or the
// rows are replaced.
class RevealKeeper : public QObject
{
    Q_OBJECT
public:
    explicit RevealKeeper(QAbstractItemView &view);

    void reveal(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keep();

    QAbstractItemView &m_view;
    QPersistentModelIndex m_row;
};
