#pragma once

#include "explorer/PaneBarTexts.h"

#include <QWidget>

class ExplorerPaneState;
class QHBoxLayout;

// The bar above a pane's status bar that sums up the selected files: for one
// file its name, size and image facts (with a spinner while they are read),
// for several their number, how many are photos and RAW files, and their
// total size. Hidden while no file (only folders, or nothing) is selected.
class SelectionSummaryBar : public QWidget
{
    Q_OBJECT
public:
    explicit SelectionSummaryBar(ExplorerPaneState &state, QWidget *parent = nullptr);

    const PaneBarTexts::SelectionSummaryContent &content() const { return m_content; }
    bool isShowingSpinner() const { return m_spinner != nullptr; }

    // The bar never holds the pane wider than its other parts: what does not
    // fit is cut at the right.
    QSize minimumSizeHint() const override;

private:
    void refresh();
    void buildOneFile();
    void buildSeveralFiles();

    ExplorerPaneState &m_state;
    QHBoxLayout *m_row = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_spinner = nullptr;
    PaneBarTexts::SelectionSummaryContent m_content;
};
