/*
 * Builds the template editor dialog: a header with Cancel and Save, a scrolling form with the
 * name, two pattern editors and the resize and metadata sections, and a tree of variables beside
 * it. Edits flow one way. Widget signals write into m_state, then syncFromState pushes m_state
 * back into the widgets, restyles the active pattern editor and recomputes the save button.
 * m_syncing marks that push so the pattern editors' textChanged handlers don't feed it back.
 * Clicking or focusing a pattern editor makes it the active field, and clicking a variable row
 * inserts that variable through the state.
 */
#include "views/templates/TemplateEditorView.h"

#include "views/batch/BatchSheetParts.h"
#include "views/style/SheetInputGuard.h"
#include "views/style/Symbols.h"
#include "views/templates/TemplateWidgets.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace TemplateWidgets;

namespace {

// Marks the pattern editor the user last clicked as the one that receives
// inserted variables.
class ActivationFilter : public QObject
{
public:
    ActivationFilter(std::function<void()> onActivate, QObject *parent)
        : QObject(parent), m_onActivate(std::move(onActivate))
    {
    }

protected:
    // The filter returns false, so the press or focus event still reaches the editor after the
    // callback runs.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn)
            m_onActivate();
        return false;
    }

private:
    // Runs on every mouse press or focus-in seen by the watched object.
    std::function<void()> m_onActivate;
};

} // namespace

TemplateEditorView::TemplateEditorView(const Template &templateValue, bool isNew,
                                       std::function<void(const Template &)> onSave, QWidget *parent)
    : QDialog(parent), m_template(templateValue), m_onSave(std::move(onSave))
{
    setWindowTitle(isNew ? QStringLiteral("New Template") : QStringLiteral("Edit Template"));
    resize(750, 700);
    // The state must be loaded before syncFromState at the end of the constructor copies it into
    // the widgets.
    m_state.load(m_template);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The header is built first because it creates m_save. updateSaveButton uses m_save, and it is
    // reached from the name field's textChanged handler and from syncFromState.
    layout->addWidget(buildHeader(isNew));
    layout->addWidget(divider());
    auto *split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    QWidget *form = buildForm();
    QWidget *panel = buildVariablesPanel();
    split->addWidget(form);
    split->addWidget(panel);
    // Only the form (index 0) stretches, so extra dialog width goes to the form and the variables
    // panel keeps its share of the initial 450/260 split.
    split->setStretchFactor(0, 1);
    split->setSizes({450, 260});
    layout->addWidget(split, 1);
    // All widgets that syncFromState dereferences exist by this point, so it can fill them from
    // the loaded state and set the initial save-button state.
    syncFromState();
    SheetInputGuard::install(this);
}

QWidget *TemplateEditorView::buildHeader(bool isNew)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(12);
    row->addWidget(label(isNew ? QStringLiteral("New Template") : QStringLiteral("Edit Template"),
                         Style::font(Style::TextRole::title2, QFont::DemiBold), Style::ColorRole::primary));
    row->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setToolTip(QStringLiteral("Cancel and discard changes"));
    // With autoDefault off, a plain Return in the dialog does not press Cancel.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape), this), &QShortcut::activated, this,
            &QDialog::reject);
    row->addWidget(cancel);
    m_save = BatchSheetParts::prominentButton(QStringLiteral("Save Template"));
    m_save->setToolTip(QStringLiteral("Save template"));
    connect(m_save, &QPushButton::clicked, this, &TemplateEditorView::saveTemplate);
    // Both keys are bound so Ctrl with either the main Return key or the keypad Enter saves.
    // saveTemplate checks isSaveDisabled itself because these shortcuts bypass the disabled
    // button.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)})
        connect(new QShortcut(QKeySequence(Qt::CTRL | key), this), &QShortcut::activated, this,
                &TemplateEditorView::saveTemplate);
    row->addWidget(m_save);
    return header;
}

static QWidget *sectionHeader(const QString &title, const QString &symbolName, QWidget *trailing)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    // An empty symbol name gives a plain text label. Otherwise the title is drawn with the named
    // symbol in the primary colour.
    if (symbolName.isEmpty())
        row->addWidget(label(title, Style::TextRole::headline));
    else
        row->addWidget(symbolLabel(symbolName, title, Style::TextRole::headline, Style::ColorRole::primary));
    row->addStretch();
    // A null trailing widget leaves the row as just the title and the stretch.
    if (trailing)
        row->addWidget(trailing);
    return header;
}

QWidget *TemplateEditorView::buildForm()
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(400);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("editorForm"));
    content->setStyleSheet(QStringLiteral("#editorForm { background: palette(base); }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(24);

    auto *nameSection = new QVBoxLayout;
    nameSection->setSpacing(12);
    nameSection->addWidget(sectionHeader(QStringLiteral("Template Name"), QString(), nullptr));
    m_name = new QLineEdit;
    m_name->setPlaceholderText(QStringLiteral("Enter template name"));
    // Each keystroke updates the state's name and re-evaluates whether saving is allowed. The
    // field is not otherwise resynced, so the caret stays where the user typed.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state.name = text;
        updateSaveButton();
    });
    nameSection->addWidget(m_name);
    column->addLayout(nameSection);

    // Each call stores its editor and Clear button into the renaming or folder members, chosen by
    // the field argument.
    column->addWidget(buildPatternSection(QStringLiteral("Renaming Pattern"), QStringLiteral("pencil"),
                                          TemplateEditorState::PatternField::renaming,
                                          QStringLiteral("Example: {YYYY}-{MM}-{DD}_{original}")));
    column->addWidget(buildPatternSection(QStringLiteral("Folder Structure"), QStringLiteral("folder"),
                                          TemplateEditorState::PatternField::folder,
                                          QStringLiteral("Example: {YYYY}/{MM}/{camera}/")));
    column->addWidget(buildResizeSection());
    column->addWidget(buildMetadataSection());
    column->addStretch();
    scroll->setWidget(content);
    return scroll;
}

QWidget *TemplateEditorView::buildPatternSection(const QString &title, const QString &symbolName,
                                                 TemplateEditorState::PatternField field, const QString &example)
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(sectionHeader(title, symbolName, nullptr));
    auto *editorColumn = new QVBoxLayout;
    editorColumn->setSpacing(8);
    auto *clearRow = new QHBoxLayout;
    clearRow->addStretch();
    auto *clear = new QPushButton(QStringLiteral("Clear"));
    clear->setFlat(true);
    clear->setAutoDefault(false);
    clear->setFont(Style::font(Style::TextRole::caption));
    setButtonTextColor(clear, Style::color(Style::ColorRole::secondary));
    clearRow->addWidget(clear);
    editorColumn->addLayout(clearRow);
    auto *editor = new QPlainTextEdit;
    editor->setFont(monospaced(Style::TextRole::body));
    editor->setFixedHeight(60);
    // Tab moves focus out instead of inserting a tab character into the pattern.
    editor->setTabChangesFocus(true);
    editorColumn->addWidget(editor);
    editorColumn->addWidget(label(example, Style::TextRole::caption, Style::ColorRole::tertiary));
    column->addLayout(editorColumn);

    // The conditional expressions assign through a reference, so one code path fills either
    // m_renaming/m_clearRenaming or m_folder/m_clearFolder.
    const bool renaming = field == TemplateEditorState::PatternField::renaming;
    (renaming ? m_renaming : m_folder) = editor;
    (renaming ? m_clearRenaming : m_clearFolder) = clear;
    // Clearing emits textChanged, which writes the empty pattern to the state. The following
    // resync then hides this Clear button.
    connect(clear, &QPushButton::clicked, editor, &QPlainTextEdit::clear);
    connect(editor, &QPlainTextEdit::textChanged, this, [this, editor, renaming] {
        // Skips text changes caused by syncFromState's own setPlainText, which would otherwise
        // re-enter syncFromState while it is still running.
        if (m_syncing)
            return;
        (renaming ? m_state.renamingPattern : m_state.folderPattern) = editor->toPlainText();
        // Resyncing after each edit refreshes the Clear button's visibility and the save button.
        // The editor's own text already matches, so it is not reset.
        syncFromState();
    });
    auto activate = [this, field] {
        m_state.activePatternField = field;
        syncFromState();
    };
    // Mouse presses on a QPlainTextEdit go to its viewport, while focus events go to the editor,
    // so both get a filter. The filters are parented to the editor and are deleted with it.
    editor->installEventFilter(new ActivationFilter(activate, editor));
    editor->viewport()->installEventFilter(new ActivationFilter(activate, editor));
    return section;
}

QWidget *TemplateEditorView::buildVariablesPanel()
{
    auto *panel = new QWidget;
    panel->setMinimumWidth(240);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *heading = new QVBoxLayout;
    heading->setContentsMargins(16, 16, 16, 16);
    heading->setSpacing(4);
    heading->addWidget(label(QStringLiteral("Variables"), Style::TextRole::headline));
    heading->addWidget(label(QStringLiteral("Click to insert into active pattern"), Style::TextRole::caption,
                             Style::ColorRole::secondary));
    column->addLayout(heading);
    column->addWidget(divider());

    auto *tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    tree->setAlternatingRowColors(true);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setColumnCount(2);
    tree->setIndentation(8);
    for (VariableCategory category : allVariableCategories()) {
        // Category rows have only ItemIsEnabled and carry no UserRole data, so they cannot be
        // selected and clicking them inserts nothing.
        auto *section = new QTreeWidgetItem(tree, {variableCategoryRawValue(category)});
        section->setIcon(0, Style::symbolIcon(variableCategoryIcon(category)));
        section->setFlags(Qt::ItemIsEnabled);
        section->setFirstColumnSpanned(true);
        QFont sectionFont = Style::font(Style::TextRole::caption, QFont::DemiBold);
        section->setFont(0, sectionFont);
        for (TemplateVariable variable : variablesOfCategory(category)) {
            auto *row =
                new QTreeWidgetItem(section, {templateVariableToken(variable), templateVariableExample(variable)});
            row->setFont(0, monospaced(Style::TextRole::body));
            row->setFont(1, Style::font(Style::TextRole::caption));
            row->setForeground(1, Style::color(Style::ColorRole::tertiary));
            row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            // The variable is stored as an int in column 0 and cast back to TemplateVariable in
            // the click handler below.
            row->setData(0, Qt::UserRole, int(variable));
        }
    }
    tree->expandAll();
    tree->resizeColumnToContents(0);
    connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        const QVariant variable = item->data(0, Qt::UserRole);
        // Only variable rows have valid UserRole data. Clicks on category headers yield an invalid
        // QVariant and are ignored.
        if (variable.isValid())
            insertVariable(TemplateVariable(variable.toInt()));
    });
    column->addWidget(tree, 1);
    return panel;
}

QPlainTextEdit *TemplateEditorView::patternEditor(TemplateEditorState::PatternField field) const
{
    return field == TemplateEditorState::PatternField::renaming ? m_renaming : m_folder;
}

void TemplateEditorView::insertVariable(TemplateVariable variable)
{
    // The state decides where the token goes. The resync then pushes the changed pattern text into
    // the editors while m_syncing suppresses their echo.
    m_state.insertVariable(variable);
    syncFromState();
}

void TemplateEditorView::syncFromState()
{
    // While this flag is set, the pattern editors' textChanged handlers return early, so
    // programmatic text changes are not written back into the state.
    m_syncing = true;
    // Texts are compared before setting because setText/setPlainText reset the caret and undo
    // history. An unchanged field keeps the user's cursor.
    if (m_name->text() != m_state.name)
        m_name->setText(m_state.name);
    if (m_renaming->toPlainText() != m_state.renamingPattern)
        m_renaming->setPlainText(m_state.renamingPattern);
    if (m_folder->toPlainText() != m_state.folderPattern)
        m_folder->setPlainText(m_state.folderPattern);
    m_clearRenaming->setVisible(!m_state.renamingPattern.isEmpty());
    m_clearFolder->setVisible(!m_state.folderPattern.isEmpty());
    const QColor accent = Style::color(Style::ColorRole::accent);
    const QColor separator = Style::color(Style::ColorRole::separator);
    // The active pattern editor gets a 2px border in the accent colour, and the other gets 1px in
    // the separator colour. Colours are written as #AARRGGBB via HexArgb.
    for (auto [editor, field] : {std::pair{m_renaming, TemplateEditorState::PatternField::renaming},
                                 std::pair{m_folder, TemplateEditorState::PatternField::folder}}) {
        const bool active = m_state.activePatternField == field;
        editor->setStyleSheet(QStringLiteral("QPlainTextEdit { border: %1px solid %2; border-radius: 6px; "
                                             "padding: 8px; }")
                                  .arg(active ? 2 : 1)
                                  .arg((active ? accent : separator).name(QColor::HexArgb)));
    }
    m_syncing = false;
    // Called after m_syncing is cleared so the save state reflects the fully synced state.
    updateSaveButton();
}

void TemplateEditorView::updateSaveButton()
{
    m_save->setEnabled(!m_state.isSaveDisabled());
    // The size fields are created by the resize section and may still be null. Null entries are
    // skipped.
    for (QLineEdit *field : {m_maxWidth, m_maxHeight}) {
        if (!field)
            continue;
        // An invalid value gets a red border and an explanatory tooltip. A valid one gets an empty
        // stylesheet and tooltip, which removes any earlier highlight.
        const bool invalid = TemplateEditorState::isInvalidSize(field->text());
        field->setStyleSheet(invalid ? QStringLiteral("QLineEdit { border: 2px solid #ff3b30; border-radius: 4px; }")
                                     : QString());
        field->setToolTip(invalid ? QStringLiteral("Must be at least 1 pixel") : QString());
    }
}

void TemplateEditorView::saveTemplate()
{
    // Guards the keyboard shortcuts, which can fire while the Save button is disabled.
    if (m_state.isSaveDisabled())
        return;
    // The original template's id is passed so that an edited template keeps its identity.
    const Template result = m_state.save(m_template.id);
    // The callback is optional. Without one, the dialog still closes as accepted.
    if (m_onSave)
        m_onSave(result);
    accept();
}
