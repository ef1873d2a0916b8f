/*
 * Builds the Mass Rename sheet: a header, and a splitter holding the pattern pane and the preview
 * pane. The pattern pane has a template/custom toggle over stacked pages. The preview pane stacks
 * an empty page, a generating page and the list. A footer holds Cancel, a spinner and Apply
 * Rename. User actions go straight to RenameSheetModel. Its changed and previewsChanged signals
 * run updateState and updatePreviews, which read the model back into the widgets. The template
 * rows are rebuilt when the service's templates change and when the selected template id moves.
 * handleAppear runs once, on the first show.
 */
#include "views/batch/RenameView.h"

#include "batch/RenameSheetModel.h"
#include "models/TemplateVariable.h"
#include "services/TemplateService.h"
#include "state/AppState.h"
#include "views/batch/BatchSheetParts.h"
#include "views/batch/RenamePreviewList.h"
#include "views/info/SheetParts.h"
#include "views/layout/FlowLayout.h"
#include "views/style/ColorStyle.h"
#include "views/style/SheetInputGuard.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"
#include "views/templates/TemplateWidgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>

using namespace TemplateWidgets;

namespace {

QString plural(qsizetype n, const QString &word)
{
    // Adds "s" for every count but 1: 0 gives "0 files", 1 gives "1 file".
    return QString::number(n) + u' ' + word + (n == 1 ? QString() : QStringLiteral("s"));
}

// One selectable template: name (semibold when selected), its pattern, and a
// check mark; tinted with the accent colour when selected.
QWidget *templateSelectionRow(const Template &templateValue, bool isSelected, std::function<void()> onSelect)
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("templateSelectionRow"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QColor accent = Style::color(Style::ColorRole::accent);
    QColor fill = accent;
    // Unselected rows get alpha 0, so their fill and border are transparent. Selected rows get the
    // accent at 10% fill and 30% border.
    fill.setAlphaF(isSelected ? 0.1 : 0.0);
    QColor border = accent;
    border.setAlphaF(isSelected ? 0.3 : 0.0);
    // The object-name selector keeps the rule on this button and off the labels inside it.
    button->setStyleSheet(QStringLiteral("QToolButton#templateSelectionRow { background: %1; border: 1px solid %2; "
                                         "border-radius: 6px; }")
                              .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(10, 10, 10, 10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(label(templateValue.name,
                           Style::font(Style::TextRole::subheadline, isSelected ? QFont::DemiBold : QFont::Normal),
                           Style::ColorRole::primary));
    if (templateValue.renamingPattern)
        texts->addWidget(label(*templateValue.renamingPattern, Style::TextRole::caption, Style::ColorRole::secondary));
    row->addLayout(texts, 1);
    if (isSelected)
        row->addWidget(symbol(QStringLiteral("checkmark"), 14, accent));
    // The minimum height comes from the layout's size hint, so the button cannot shrink below its
    // texts and check mark.
    const int height = row->sizeHint().height();
    button->setMinimumHeight(height);
    // The button is the context, so the connection ends when rebuildTemplateList deletes the row.
    QObject::connect(button, &QToolButton::clicked, button, [onSelect = std::move(onSelect)] { onSelect(); });
    return button;
}

} // namespace

RenameView::RenameView(AppState &appState, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_model(new RenameSheetModel(appState, this))
{
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    BatchSheetParts::Header header = BatchSheetParts::header(QStringLiteral("Mass Rename"));
    m_countLine = header.countLine;
    // The close button, Cancel and Escape all end in dismiss().
    connect(header.closeButton, &QAbstractButton::clicked, m_model, &RenameSheetModel::dismiss);
    column->addWidget(header.widget);
    column->addWidget(divider());

    auto *split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->addWidget(buildPatternPane());
    split->addWidget(buildPreviewPane());
    // Starts at 300/400. The panes cannot collapse and keep their minimum widths of 280 and 300.
    split->setSizes({300, 400});
    column->addWidget(split, 1);
    column->addWidget(divider());

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(20, 20, 20, 20);
    bottom->setSpacing(16);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, m_model, &RenameSheetModel::dismiss);
    bottom->addWidget(cancel);
    bottom->addStretch();
    m_applying = SheetParts::spinner(nullptr);
    bottom->addWidget(m_applying);
    m_apply = BatchSheetParts::prominentButton(QStringLiteral("Apply Rename"));
    m_apply->setToolTip(QStringLiteral("Ctrl+Return"));
    connect(m_apply, &QPushButton::clicked, m_model, &RenameSheetModel::applyRenames);
    bottom->addWidget(m_apply);
    column->addLayout(bottom);

    // Ctrl+Return applies while Apply Rename is offered; Escape is Cancel
    // (the desktop's form of Command-Escape).
    BatchSheetParts::addShortcuts(
        this,
        [this] {
            // A shortcut ignores the button's enabled state, so canApply() is checked again here.
            if (m_model->canApply())
                m_model->applyRenames();
        },
        [this] { m_model->dismiss(); });

    connect(m_model, &RenameSheetModel::changed, this, &RenameView::updateState);
    connect(m_model, &RenameSheetModel::previewsChanged, this, &RenameView::updatePreviews);
    connect(&appState.templateService(), &TemplateService::templatesChanged, this, &RenameView::rebuildTemplateList);
    rebuildTemplateList();
    updateState();
    SheetInputGuard::install(this);
}

QWidget *RenameView::buildPatternPane()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    auto *modeSection = new QVBoxLayout;
    modeSection->setSpacing(12);
    modeSection->addWidget(label(QStringLiteral("Rename Pattern"), Style::TextRole::headline));
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_mode = new QButtonGroup(this);
    const QStringList titles{QStringLiteral("Use Template"), QStringLiteral("Custom Pattern")};
    // Id 0 is the template page and id 1 the custom page, the same ids updateState uses for the
    // buttons and the stack.
    for (int i = 0; i < 2; ++i) {
        auto *segment = new QPushButton(titles.at(i));
        segment->setCheckable(true);
        segment->setChecked(i == 0);
        m_mode->addButton(segment, i);
        segments->addWidget(segment);
    }
    // idClicked follows clicks only, so updateState's setChecked does not loop back into the
    // model.
    connect(m_mode, &QButtonGroup::idClicked, this, [this](int id) { m_model->setUseCustomPattern(id == 1); });
    modeSection->addLayout(segments);
    column->addLayout(modeSection);

    m_modeStack = new QStackedWidget;
    auto *templates = new QWidget;
    auto *templateColumn = new QVBoxLayout(templates);
    templateColumn->setContentsMargins(0, 0, 0, 0);
    templateColumn->setSpacing(12);
    templateColumn->addWidget(
        label(QStringLiteral("Available Templates"), Style::TextRole::subheadline, Style::ColorRole::secondary));
    m_templateList = new QVBoxLayout;
    m_templateList->setSpacing(4);
    templateColumn->addLayout(m_templateList);
    templateColumn->addStretch();
    m_modeStack->addWidget(templates);

    auto *custom = new QWidget;
    auto *customColumn = new QVBoxLayout(custom);
    customColumn->setContentsMargins(0, 0, 0, 0);
    customColumn->setSpacing(16);
    auto *patternBox = new QVBoxLayout;
    patternBox->setSpacing(8);
    patternBox->addWidget(label(QStringLiteral("Pattern"), Style::font(Style::TextRole::subheadline, QFont::Medium),
                                Style::ColorRole::primary));
    // textEdited fires only for user edits, so updateState's setText does not echo back into
    // setCustomPattern.
    m_patternField = new QLineEdit(m_model->customPattern());
    m_patternField->setPlaceholderText(QStringLiteral("Enter pattern..."));
    m_patternField->setFont(monospaced(Style::TextRole::body));
    connect(m_patternField, &QLineEdit::textEdited, m_model, &RenameSheetModel::setCustomPattern);
    patternBox->addWidget(m_patternField);
    customColumn->addLayout(patternBox);
    auto *variables = new QVBoxLayout;
    variables->setSpacing(10);
    variables->addWidget(
        label(QStringLiteral("Insert Variable"), Style::TextRole::subheadline, Style::ColorRole::secondary));
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(6, chips);
    for (TemplateVariable variable : allTemplateVariables()) {
        auto *chip = new QPushButton(templateVariableToken(variable));
        chip->setFont(monospaced(Style::TextRole::caption));
        // Tab focus only, so clicking a chip leaves keyboard focus in the pattern field.
        chip->setFocusPolicy(Qt::TabFocus);
        connect(chip, &QPushButton::clicked, this,
                [this, variable] { m_model->insertToken(templateVariableToken(variable)); });
        flow->addWidget(chip);
    }
    variables->addWidget(chips);
    customColumn->addLayout(variables);
    customColumn->addStretch();
    m_modeStack->addWidget(custom);
    column->addWidget(m_modeStack);
    column->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scroll->setMinimumWidth(280);
    scroll->setBackgroundRole(QPalette::Base);
    return scroll;
}

QWidget *RenameView::buildPreviewPane()
{
    auto *pane = new QWidget;
    pane->setMinimumWidth(300);
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 12, 20, 12);
    header->addWidget(label(QStringLiteral("Preview"), Style::TextRole::headline));
    header->addStretch();
    m_changeCount = label(QString(), Style::TextRole::subheadline, Style::ColorRole::secondary);
    header->addWidget(m_changeCount);
    column->addLayout(header);
    column->addWidget(divider());

    // Page order: 0 empty, 1 generating, 2 list. updateState picks pages by these indexes.
    m_previewStack = new QStackedWidget;
    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(12);
    emptyColumn->addStretch();
    emptyColumn->addWidget(
        symbol(QStringLiteral("doc.text.magnifyingglass"), 40, Style::color(Style::ColorRole::tertiary)), 0,
        Qt::AlignHCenter);
    emptyColumn->addWidget(
        label(QStringLiteral("No Files Selected"), Style::TextRole::headline, Style::ColorRole::secondary), 0,
        Qt::AlignHCenter);
    emptyColumn->addWidget(label(QStringLiteral("Select files in the file explorer first"),
                                 Style::TextRole::subheadline, Style::ColorRole::tertiary),
                           0, Qt::AlignHCenter);
    emptyColumn->addStretch();
    m_previewStack->addWidget(empty);

    auto *generating = new QWidget;
    auto *generatingColumn = new QVBoxLayout(generating);
    generatingColumn->addStretch();
    generatingColumn->addWidget(SheetParts::spinner(nullptr), 0, Qt::AlignHCenter);
    generatingColumn->addWidget(
        label(QStringLiteral("Generating preview..."), Style::TextRole::body, Style::ColorRole::secondary), 0,
        Qt::AlignHCenter);
    generatingColumn->addStretch();
    m_previewStack->addWidget(generating);

    m_listModel = new RenamePreviewListModel(this);
    // A one-column tree: rows span the width, and one row height for all
    // keeps ten thousand rows cheap.
    m_list = new QTreeView;
    m_list->setModel(m_listModel);
    m_list->setItemDelegate(new RenamePreviewDelegate(m_list));
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_previewStack->addWidget(m_list);
    column->addWidget(m_previewStack, 1);

    auto *banners = new QVBoxLayout;
    banners->setContentsMargins(16, 0, 16, 8);
    banners->setSpacing(8);
    // The banners' text labels come back through the out-pointers. updateState sets their text and
    // visibility.
    m_conflictBanner =
        BatchSheetParts::banner(QStringLiteral("exclamationmark.triangle.fill"), orange(), QString(), &m_conflictText);
    m_errorBanner = BatchSheetParts::banner(QStringLiteral("xmark.circle.fill"), red(), QString(), &m_errorText);
    banners->addWidget(m_conflictBanner);
    banners->addWidget(m_errorBanner);
    column->addLayout(banners);
    return pane;
}

void RenameView::rebuildTemplateList()
{
    // takeAt(0) until it returns null empties the layout. Each row widget is deleted along with
    // its layout item.
    while (QLayoutItem *item = m_templateList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<Template> templates = m_appState.templateService().renamingTemplates();
    // With no rename templates a placeholder is shown, and the model's selection is not read.
    if (templates.isEmpty()) {
        auto *none = new QWidget;
        auto *noneColumn = new QVBoxLayout(none);
        noneColumn->setContentsMargins(0, 24, 0, 24);
        noneColumn->setSpacing(8);
        noneColumn->addWidget(symbol(QStringLiteral("doc.text"), 28, Style::color(Style::ColorRole::tertiary)), 0,
                              Qt::AlignHCenter);
        noneColumn->addWidget(
            label(QStringLiteral("No rename templates"), Style::TextRole::subheadline, Style::ColorRole::secondary), 0,
            Qt::AlignHCenter);
        m_templateList->addWidget(none);
        return;
    }
    const std::optional<Template> &selected = m_model->selectedTemplate();
    for (const Template &templateValue : templates) {
        // Selection is matched by id, not by comparing whole templates.
        const bool isSelected = selected && selected->id == templateValue.id;
        m_templateList->addWidget(templateSelectionRow(
            templateValue, isSelected, [this, templateValue] { m_model->setSelectedTemplate(templateValue); }));
    }
}

void RenameView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later shows skip this, so handleAppear and the initial focus happen only once per view.
    if (m_appeared)
        return;
    m_appeared = true;
    m_model->handleAppear();
    m_patternField->setFocus();
}

void RenameView::updatePreviews()
{
    // The list model gets the previews first, so updateState's count and page match what the list
    // shows.
    m_listModel->setPreviews(m_model->previews());
    updateState();
}

void RenameView::updateState()
{
    const qsizetype files = m_model->filesToRename().size();
    m_countLine->setText(plural(files, QStringLiteral("file")) + QStringLiteral(" selected"));
    // Keeps the segment and the page in step when the model changes mode by itself.
    m_mode->button(m_model->useCustomPattern() ? 1 : 0)->setChecked(true);
    m_modeStack->setCurrentIndex(m_model->useCustomPattern() ? 1 : 0);
    // setText would move the cursor to the end, so it is called only when the model's pattern
    // really differs.
    if (m_patternField->text() != m_model->customPattern())
        m_patternField->setText(m_model->customPattern());

    // The template rows show the selection; rebuild them when it moves.
    static const char selectedProperty[] = "selectedTemplateId";
    // A null QUuid stands for no selection. The property is absent at first and reads as null too,
    // so with nothing selected no rebuild happens.
    const QUuid selectedId = m_model->selectedTemplate() ? m_model->selectedTemplate()->id : QUuid();
    if (property(selectedProperty).toUuid() != selectedId) {
        setProperty(selectedProperty, selectedId);
        rebuildTemplateList();
    }

    const bool hasPreviews = !m_model->previews().isEmpty();
    m_changeCount->setVisible(hasPreviews);
    m_changeCount->setText(plural(m_model->changeCount(), QStringLiteral("change")));
    // No files shows page 0. Files without previews show "Generating preview...". Otherwise the
    // list is shown. For example, 5 files and no previews yet give page 1.
    m_previewStack->setCurrentIndex(files == 0 ? 0 : (hasPreviews ? 2 : 1));
    const int conflicts = m_model->conflictCount();
    m_conflictBanner->setVisible(conflicts > 0);
    // The text is refreshed even while the banner is hidden.
    m_conflictText->setText(plural(conflicts, QStringLiteral("naming conflict")) + QStringLiteral(" detected"));
    m_errorBanner->setVisible(m_model->error().has_value());
    // With no error, value_or clears the text.
    m_errorText->setText(m_model->error().value_or(QString()));
    m_applying->setVisible(m_model->isApplying());
    m_apply->setEnabled(m_model->canApply());
}
