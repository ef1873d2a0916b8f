#pragma once

#include "views/style/SoftShadow.h"

#include <QWidget>

class AppState;
class QLineEdit;
class QModelIndex;
class QToolButton;
class SearchEmptyPanel;
class SearchHintPanel;
class SearchPaletteState;
class SearchResultListView;
class SearchResultsModel;

// The search and command palette: a panel with one search field over a
// dimmed backdrop that covers the area the palette is laid over. As the user
// types it lists the matching commands and files; Up and Down move the
// highlight, Return or a click runs the highlighted row, Escape or a click on
// the backdrop closes the palette. Every opening builds a new view, so it
// starts empty with the first row highlighted.
//
// What the rows are and what running one does lives in SearchPaletteState;
// this view shows it and forwards keys and clicks. When the palette closes,
// the active pane takes the keyboard focus again.
class SearchView : public QWidget
{
    Q_OBJECT
public:
    // Sizes in points.
    static constexpr int panelWidth = 680;
    static constexpr int panelRadius = 12;
    static constexpr int shadowBlurRadius = 30;
    static constexpr int shadowOffsetY = 10;
    static constexpr qreal shadowOpacity = 0.25;
    static constexpr qreal backdropOpacity = 0.4;
    // Space kept around the panel when the palette is small.
    static constexpr int minimumMargin = 16;

    explicit SearchView(AppState &appState, QWidget *parent = nullptr);
    ~SearchView() override;

    SearchPaletteState &state() const { return *m_state; }
    QLineEdit *searchField() const { return m_field; }
    QToolButton *clearButton() const { return m_clear; }
    SearchResultListView *resultList() const { return m_list; }
    SearchResultsModel *resultsModel() const { return m_model; }
    SearchHintPanel *hintPanel() const { return m_hint; }
    SearchEmptyPanel *emptyPanel() const { return m_empty; }
    QWidget *panel() const { return m_panel; }

    // The palette covers the whole of the widget it is laid over.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeFieldRow();
    // Shows the hint, the empty-result panel or the list, sized to the rows.
    void showContent();
    void placePanel();
    void clipListToPanel();
    void rowClicked(const QModelIndex &index);
    // Runs `action` on the palette state and, once it has closed the palette
    // without opening another tool, gives the focus back to the active pane.
    template <typename Action> void closingAction(Action action);

    AppState &m_appState;
    SearchPaletteState *m_state = nullptr;
    SearchResultsModel *m_model = nullptr;
    QWidget *m_panel = nullptr;
    QLineEdit *m_field = nullptr;
    QToolButton *m_clear = nullptr;
    SearchHintPanel *m_hint = nullptr;
    SearchEmptyPanel *m_empty = nullptr;
    SearchResultListView *m_list = nullptr;
    SoftShadow m_shadow{shadowBlurRadius, panelRadius, shadowOpacity, shadowOffsetY};
    bool m_pressedOnBackdrop = false;
};
