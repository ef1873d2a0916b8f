#include "views/search/SearchView.h"

#include "state/AppState.h"
#include "state/SearchPaletteState.h"
#include "views/FileExplorerView.h"
#include "views/MainView.h"
#include "views/search/ClickThroughGuard.h"
#include "views/search/KeyboardShortcutHint.h"
#include "views/search/SearchEmptyPanel.h"
#include "views/search/SearchHintPanel.h"
#include "views/search/SearchResultListView.h"
#include "views/search/SearchResultsModel.h"
#include "views/search/SearchViewStyle.h"
#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int searchSymbolSize = 18;
constexpr int clearSymbolSize = 16;

bool isPaletteKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Escape || key == Qt::Key_Return ||
           key == Qt::Key_Enter;
}

// The widget of the active pane that takes the keyboard, when the palette
// lies over a main view; null elsewhere.
QWidget *activePaneContent(QWidget *from, PaneIdentifier pane)
{
    for (QWidget *widget = from; widget; widget = widget->parentWidget()) {
        if (auto *main = qobject_cast<MainView *>(widget)) {
            QWidget *shown = main->pane(pane);
            auto *explorer = qobject_cast<FileExplorerView *>(shown);
            return explorer ? explorer->currentContent() : shown;
        }
    }
    return nullptr;
}
} // namespace

SearchView::SearchView(AppState &appState, QWidget *parent) : QWidget(parent), m_appState(appState)
{
    setObjectName(QStringLiteral("searchView"));
    setAttribute(Qt::WA_NoSystemBackground);
    m_state = new SearchPaletteState(appState, this);
    m_model = new SearchResultsModel(*m_state, this);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("searchPanel"));
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeFieldRow());
    auto *divider = new QFrame(m_panel);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider);
    m_hint = new SearchHintPanel(m_panel);
    m_empty = new SearchEmptyPanel(m_panel);
    m_list = new SearchResultListView(*m_model, m_panel);
    for (QWidget *content :
         {static_cast<QWidget *>(m_hint), static_cast<QWidget *>(m_empty), static_cast<QWidget *>(m_list)})
        layout->addWidget(content);
    setFocusProxy(m_field);

    connect(m_field, &QLineEdit::textChanged, m_state, &SearchPaletteState::setQuery);
    connect(m_clear, &QToolButton::clicked, m_field, &QLineEdit::clear);
    connect(m_state, &SearchPaletteState::resultsChanged, this, &SearchView::showContent);
    connect(m_state, &SearchPaletteState::selectedIndexChanged, m_list, &SearchResultListView::centreResult);
    connect(m_list, &QAbstractItemView::clicked, this, &SearchView::rowClicked);
    showContent();
}

SearchView::~SearchView() = default;

QWidget *SearchView::makeFieldRow()
{
    auto *row = new QWidget(m_panel);
    row->setObjectName(QStringLiteral("searchFieldRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(14);
    const QColor secondary = Style::color(Style::ColorRole::secondary, palette());
    layout->addWidget(
        SearchViewStyle::symbolLabel(QStringLiteral("magnifyingglass"), searchSymbolSize, secondary, row));

    m_field = new QLineEdit(row);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(QStringLiteral("Search files or type a command..."));
    m_field->setFrame(false);
    m_field->setFont(Style::font(Style::TextRole::title2));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The field lies on the panel, without a box of its own.
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldPalette);
    m_field->installEventFilter(this);
    layout->addWidget(m_field, 1);

    m_clear = new QToolButton(row);
    m_clear->setObjectName(QStringLiteral("searchClearButton"));
    m_clear->setAutoRaise(true);
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setToolTip(QStringLiteral("Clear"));
    m_clear->setIcon(Style::symbolIcon(QStringLiteral("xmark.circle.fill"), secondary));
    m_clear->setIconSize(QSize(clearSymbolSize, clearSymbolSize));
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
    layout->addWidget(m_clear);

    layout->addWidget(new KeyboardShortcutHint(QStringLiteral("esc"), row));
    return row;
}

QSize SearchView::sizeHint() const
{
    if (parentWidget())
        return parentWidget()->size();
    return QSize(panelWidth + 2 * minimumMargin, 600);
}

void SearchView::showContent()
{
    const bool hasRows = !m_state->results().isEmpty();
    const bool hasQuery = !m_state->query().isEmpty();
    m_clear->setVisible(hasQuery);
    m_hint->setVisible(!hasRows && !hasQuery);
    m_empty->setVisible(!hasRows && hasQuery);
    m_list->setVisible(hasRows);
    // Lays the rows out now rather than at the next turn of the event loop,
    // so the list is measured and painted within this keystroke.
    if (hasRows && m_list->isVisible())
        m_list->doItemsLayout();
    placePanel();
}

void SearchView::placePanel()
{
    const QRect before = m_panel->geometry();
    const int width = std::min(panelWidth, std::max(1, this->width() - 2 * minimumMargin));
    m_panel->setFixedWidth(width);
    if (m_list->isVisibleTo(this)) {
        // The list grows with its rows up to its limit, and no further than the
        // room left in the palette: beyond that it scrolls.
        const int others = m_panel->layout()->sizeHint().height() - m_list->sizeHint().height();
        const int room = std::max(0, height() - 2 * minimumMargin - others);
        m_list->setFixedHeight(
            std::max(0, std::min({m_list->contentHeight(), int(SearchResultListView::maximumListHeight), room})));
    }
    const int panelHeight = std::min(m_panel->layout()->sizeHint().height(), std::max(1, height() - 2 * minimumMargin));
    m_panel->setFixedHeight(panelHeight);
    m_panel->move((this->width() - width) / 2, (height() - panelHeight) / 2);
    m_panel->layout()->activate();
    clipListToPanel();
    // Only the panel and its shadow, before and after, need painting again;
    // the backdrop elsewhere stays as it is.
    if (m_panel->geometry() != before) {
        update(QRegion(m_shadow.extent(before)) + QRegion(m_shadow.extent(m_panel->geometry())));
    }
}

void SearchView::clipListToPanel()
{
    // The list paints its own background, so typing repaints neither the
    // backdrop nor what lies under the palette; only the panel's rounded
    // corners, which the list reaches at the bottom, are left to the panel.
    QWidget *viewport = m_list->viewport();
    if (!m_list->isVisibleTo(this) || viewport->size().isEmpty())
        return;
    // A mask has no partial pixels: it keeps off a little more than the corner,
    // so the panel's own smoothed edge shows there.
    constexpr qreal maskSlack = 2;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(m_panel->rect()), panelRadius + maskSlack, panelRadius + maskSlack);
    const QPoint offset = viewport->mapTo(m_panel, QPoint(0, 0));
    const QRegion inside(shape.translated(-offset).toFillPolygon().toPolygon());
    viewport->setMask(inside.intersected(viewport->rect()));
}

void SearchView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanel();
}

void SearchView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placePanel();
    m_field->setFocus(Qt::OtherFocusReason);
}

void SearchView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(255 * backdropOpacity)));
    const QRect panel = m_panel->geometry();
    m_shadow.paint(painter, panel);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(panel), panelRadius, panelRadius);
    // The shadow stops at the panel's edge: its inside would darken the
    // translucent backdrop through the panel otherwise.
    painter.fillPath(shape, palette().color(QPalette::Window));
}

void SearchView::mousePressEvent(QMouseEvent *event)
{
    // Nothing under the palette takes a click while it is up.
    event->accept();
    m_pressedOnBackdrop = !m_panel->geometry().contains(event->position().toPoint());
}

void SearchView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const bool tap = m_pressedOnBackdrop && !m_panel->geometry().contains(event->position().toPoint());
    m_pressedOnBackdrop = false;
    if (!tap || m_state->isClosed())
        return;
    ClickThroughGuard::arm(event->globalPosition());
    closingAction([](SearchPaletteState &state) { state.close(); });
}

void SearchView::rowClicked(const QModelIndex &index)
{
    const QVariant result = index.data(SearchResultsModel::ResultNumberRole);
    if (!result.isValid() || m_state->isClosed())
        return;
    ClickThroughGuard::arm(m_list->lastReleasePosition());
    closingAction([number = result.toInt()](SearchPaletteState &state) { state.executeResultAt(number); });
}

template <typename Action> void SearchView::closingAction(Action action)
{
    AppState &appState = m_appState;
    const PaneIdentifier pane = appState.selectionState().activePane();
    const QPointer<QWidget> host = parentWidget();
    const QPointer<SearchView> self(this);
    action(*m_state);
    // The host may already have discarded this view; only locals from here on.
    const bool closed = !self || self->m_state->isClosed();
    if (!closed || appState.modalState().activeModal())
        return;
    // Looked up after the run: choosing a file may have changed what the pane shows.
    if (QWidget *target = activePaneContent(host, pane))
        target->setFocus(Qt::OtherFocusReason);
}

bool SearchView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The palette's keys are its own while the field has the focus, even
        // where a window shortcut uses the same key.
        auto *key = static_cast<QKeyEvent *>(event);
        if (isPaletteKey(key->key()) && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Up:
        m_state->moveUp();
        return true;
    case Qt::Key_Down:
        m_state->moveDown();
        return true;
    case Qt::Key_Escape:
        closingAction([](SearchPaletteState &state) { state.close(); });
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        closingAction([](SearchPaletteState &state) { state.executeSelectedResult(); });
        return true;
    default:
        return false;
    }
}
