#pragma once

#include <QWidget>

class BusySpinner;
class ExplorerPaneState;
class QLabel;

// The bottom bar of a pane: how many items the folder holds, how many are
// files and folders, what its files weigh, and the free space of its volume.
// Without statistics (no folder, a listing error) the bar stays, empty.
// While the pane's transfer (or an undo or redo) runs, the bar shows a
// spinner and how many of its items are done instead.
class PaneStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit PaneStatusBar(ExplorerPaneState &state, QWidget *parent = nullptr);

    // The texts now shown, left to right (bullets included).
    QStringList shownTexts() const;

    // The bar never holds the pane wider than its other parts: what does not
    // fit is cut at the right.
    QSize minimumSizeHint() const override;

private:
    void refresh();

    ExplorerPaneState &m_state;
    QList<QWidget *> m_parts;
    BusySpinner *m_spinner = nullptr;
    QLabel *m_transfer = nullptr;
    QLabel *m_itemIcon = nullptr;
    QLabel *m_items = nullptr;
    QLabel *m_firstBullet = nullptr;
    QLabel *m_counts = nullptr;
    QLabel *m_secondBullet = nullptr;
    QLabel *m_sizeIcon = nullptr;
    QLabel *m_size = nullptr;
    QLabel *m_availableIcon = nullptr;
    QLabel *m_available = nullptr;
};
