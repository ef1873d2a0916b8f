/*
 * Shows the template list beside a detail pane and opens editor, variable-guide and detail sheets
 * on top of it. The list is rebuilt from the template service on templatesChanged and after each
 * selection, one row per template in service order, so a list row index is also a service index.
 * m_selected holds a copy of the chosen template. rebuildList matches it by id to highlight and
 * reselect its row, and showDetail swaps in a fresh detail widget or falls back to the
 * placeholder. Saves from the editor become an append or an update, then reselect the saved
 * template.
 */
#include "views/templates/TemplateManagerView.h"

#include "state/AppState.h"
#include "views/layers/NestedSheet.h"
#include "views/style/SheetInputGuard.h"
#include "views/style/Symbols.h"
#include "views/templates/TemplateDetailView.h"
#include "views/templates/TemplateEditorView.h"
#include "views/templates/TemplateRow.h"
#include "views/templates/TemplateWidgets.h"
#include "views/templates/VariableGuideView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace TemplateWidgets;

TemplateManagerView::TemplateManagerView(AppState &appState, QWidget *parent) : QWidget(parent), m_appState(appState)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 20, 16);
    header->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(QStringLiteral("Template Manager"), Style::font(Style::TextRole::title2, QFont::DemiBold),
                            Style::ColorRole::primary));
    m_count = label(QString(), Style::TextRole::subheadline, Style::ColorRole::secondary);
    titles->addWidget(m_count);
    header->addLayout(titles);
    header->addStretch();
    auto *guide =
        new QPushButton(Style::symbolIcon(QStringLiteral("questionmark.circle")), QStringLiteral("Variable Guide"));
    guide->setToolTip(QStringLiteral("Show available template variables"));
    connect(guide, &QPushButton::clicked, this, &TemplateManagerView::toggleVariableGuide);
    header->addWidget(guide);
    auto *close = new QPushButton;
    close->setFlat(true);
    close->setIcon(Style::symbolIcon(QStringLiteral("xmark.circle.fill"), Style::color(Style::ColorRole::secondary)));
    close->setIconSize(QSize(22, 22));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &TemplateManagerView::closeManager);
    header->addWidget(close);
    layout->addLayout(header);
    layout->addWidget(divider());

    auto *split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    auto *left = new QWidget;
    left->setMinimumWidth(220);
    left->setMaximumWidth(280);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    m_list = new QListWidget;
    m_list->setAlternatingRowColors(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // m_rebuilding filters out row changes fired by clear() and setCurrentRow inside
        // rebuildList. Without it, selectTemplate would call rebuildList again. The bounds check
        // relies on rows matching service indices.
        if (m_rebuilding || row < 0 || row >= m_appState.templateService().templates().size())
            return;
        selectTemplate(m_appState.templateService().templates().at(row));
    });
    connect(m_list, &QListWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        // Right-clicking empty list space gives no item and row -1, so no menu opens.
        const int row = m_list->row(m_list->itemAt(position));
        if (row < 0)
            return;
        // The template is copied so the menu actions still refer to it after the list or service
        // changes.
        const Template value = m_appState.templateService().templates().at(row);
        QMenu menu;
        menu.addAction(QStringLiteral("Edit"), this, [this, value] { editTemplate(value); });
        menu.addAction(QStringLiteral("Duplicate"), this, [this, value] { duplicateTemplate(value); });
        menu.addSeparator();
        menu.addAction(QStringLiteral("Delete"), this, [this, value] { deleteTemplate(value); });
        menu.exec(m_list->viewport()->mapToGlobal(position));
    });
    leftColumn->addWidget(m_list, 1);
    leftColumn->addWidget(divider());
    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 12, 12, 12);
    toolbar->setSpacing(12);
    auto *add = new QPushButton(Style::symbolIcon(QStringLiteral("plus")), QString());
    add->setToolTip(QStringLiteral("Create new template"));
    connect(add, &QPushButton::clicked, this, &TemplateManagerView::createNewTemplate);
    toolbar->addWidget(add);
    m_delete = new QPushButton(Style::symbolIcon(QStringLiteral("minus")), QString());
    m_delete->setToolTip(QStringLiteral("Delete selected template"));
    connect(m_delete, &QPushButton::clicked, this, &TemplateManagerView::deleteSelectedTemplate);
    toolbar->addWidget(m_delete);
    toolbar->addStretch();
    auto *reset = new QPushButton(QStringLiteral("Reset to Defaults"));
    reset->setFlat(true);
    reset->setFont(Style::font(Style::TextRole::caption));
    setButtonTextColor(reset, Style::color(Style::ColorRole::secondary));
    reset->setToolTip(QStringLiteral("Restore default templates"));
    connect(reset, &QPushButton::clicked, this, &TemplateManagerView::resetToDefaults);
    toolbar->addWidget(reset);
    leftColumn->addLayout(toolbar);
    split->addWidget(left);

    m_right = new QStackedWidget;
    m_right->setMinimumWidth(500);
    auto *placeholder = new QWidget;
    auto *centre = new QVBoxLayout(placeholder);
    centre->setSpacing(12);
    centre->addStretch();
    centre->addWidget(symbol(QStringLiteral("doc.text"), 48, Style::color(Style::ColorRole::tertiary)), 0,
                      Qt::AlignHCenter);
    centre->addWidget(
        label(QStringLiteral("Select a template"), Style::TextRole::headline, Style::ColorRole::secondary), 0,
        Qt::AlignHCenter);
    centre->addWidget(label(QStringLiteral("Choose a template from the sidebar to view details"),
                            Style::TextRole::subheadline, Style::ColorRole::tertiary),
                      0, Qt::AlignHCenter);
    centre->addStretch();
    // The placeholder is the first page (index 0), which showDetail returns to when nothing is
    // selected.
    m_right->addWidget(placeholder);
    split->addWidget(m_right);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 610});
    layout->addWidget(split, 1);

    // Escape closes the manager when no sheet is open (an open sheet takes it first).
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &TemplateManagerView::closeManager);
    setFocusPolicy(Qt::StrongFocus);
    // Any change to the service's templates rebuilds the list, the count line and the delete
    // button state.
    connect(&m_appState.templateService(), &TemplateService::templatesChanged, this, &TemplateManagerView::rebuildList);
    SheetInputGuard::install(this);
    rebuildList();
}

QString TemplateManagerView::countLine() const
{
    const qsizetype count = m_appState.templateService().templates().size();
    // Chooses the singular word only for exactly one: 1 gives "1 template", while 0 or 3 give "0
    // templates" or "3 templates".
    return QString::number(count) + (count == 1 ? QStringLiteral(" template") : QStringLiteral(" templates"));
}

void TemplateManagerView::rebuildList()
{
    m_rebuilding = true;
    m_list->clear();
    const QList<Template> &templates = m_appState.templateService().templates();
    int selectedRow = -1;
    // A row is highlighted when its id matches the selected template's id. If no template matches,
    // selectedRow stays -1 and setCurrentRow clears the current row.
    for (int i = 0; i < templates.size(); ++i) {
        const bool selected = m_selected && m_selected->id == templates.at(i).id;
        if (selected)
            selectedRow = i;
        auto *item = new QListWidgetItem(m_list);
        auto *row = new TemplateRow(templates.at(i), selected);
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
    m_list->setCurrentRow(selectedRow);
    m_rebuilding = false;
    m_count->setText(countLine());
    // The delete button follows whether a template is selected, not whether the list is non-empty.
    m_delete->setEnabled(m_selected.has_value());
}

void TemplateManagerView::showDetail()
{
    // The old detail widget is scheduled for deletion rather than deleted at once, so it can be
    // dropped while one of its own signals or callbacks is still running.
    if (m_detail) {
        m_right->removeWidget(m_detail);
        m_detail->deleteLater();
    }
    if (!m_selected) {
        m_right->setCurrentIndex(0);
        return;
    }
    const Template shown = *m_selected;
    // The detail view gets its own copy of the template, and its edit callback opens the editor on
    // that same copy.
    m_detail = new TemplateDetailView(m_appState, shown, [this, shown] { editTemplate(shown); });
    // Remembers the apply sheet that the detail view opens as the manager's current sheet.
    connect(m_detail, &TemplateDetailView::applySheetOpened, this, [this](QWidget *sheet) { m_sheet = sheet; });
    m_right->addWidget(m_detail);
    m_right->setCurrentWidget(m_detail);
}

void TemplateManagerView::selectTemplate(const Template &value)
{
    // The detail pane is rebuilt before the list so the list can highlight the new selection.
    m_selected = value;
    showDetail();
    rebuildList();
}

void TemplateManagerView::editTemplate(const Template &value)
{
    // An existing template is edited with isNew false, so a save becomes an update in the service.
    auto *editor = new TemplateEditorView(
        value, false, [this](const Template &saved) { handleSave(saved, false); }, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = editor;
    NestedSheet::open(editor, this, true);
}

void TemplateManagerView::createNewTemplate()
{
    // A new template gets a fresh UUID and the default name, and its other four fields are left
    // unset.
    const Template fresh{QUuid::createUuid(), QStringLiteral("New Template"), std::nullopt, std::nullopt, std::nullopt,
                         std::nullopt};
    auto *editor = new TemplateEditorView(
        fresh, true, [this](const Template &saved) { handleSave(saved, true); }, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = editor;
    NestedSheet::open(editor, this, true);
}

void TemplateManagerView::duplicateTemplate(const Template &value)
{
    m_appState.templateService().duplicateTemplate(value);
}

void TemplateManagerView::deleteTemplate(const Template &value)
{
    // If the deleted template is selected, the selection and detail pane are cleared first so the
    // pane doesn't keep showing a removed template.
    const bool wasSelected = m_selected && m_selected->id == value.id;
    if (wasSelected) {
        m_selected.reset();
        showDetail();
    }
    m_appState.templateService().removeTemplate(value.id);
}

void TemplateManagerView::deleteSelectedTemplate()
{
    if (m_selected)
        deleteTemplate(*m_selected);
}

void TemplateManagerView::resetToDefaults()
{
    // The old templates are gone, so is the selection of one of them.
    m_selected.reset();
    showDetail();
    m_appState.templateService().resetToDefaults();
}

void TemplateManagerView::handleSave(const Template &saved, bool isNew)
{
    if (isNew)
        m_appState.templateService().appendTemplate(saved);
    else
        m_appState.templateService().updateTemplate(saved);
    // Reselecting the saved copy refreshes the detail pane with the new values and highlights its
    // row by id.
    selectTemplate(saved);
}

void TemplateManagerView::toggleVariableGuide()
{
    auto *guide = new VariableGuideView(this);
    guide->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = guide;
    NestedSheet::open(guide, this, false);
}

void TemplateManagerView::closeManager()
{
    // Clearing the active modal is how the manager is dismissed. Both the close button and the
    // Escape shortcut come here.
    m_appState.modalState().setActiveModal(std::nullopt);
}
