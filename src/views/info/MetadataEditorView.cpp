/*
 * Shows a text file for editing through an IndexFileEditor owned by this dialog. The body is a
 * stacked widget that updateState switches between a loading page, an error page and a plain-text
 * editor according to the editor's state; the same call drives the Modified badge and the Save
 * button. The constructor builds the header, the stack and the button row, wires the signals,
 * calls updateState once and only then calls loadFile. The editor's loaded signal fills the text
 * widget under a guard flag, and each user change sends the blocks' lines back through
 * setEditorLines.
 */
#include "views/info/MetadataEditorView.h"

#include "metadata/IndexFileEditor.h"
#include "platform/WorkspaceActions.h"
#include "views/info/RoundedBox.h"
#include "views/info/SheetParts.h"
#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QVBoxLayout>

MetadataEditorView::MetadataEditorView(const QString &filePath, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("indexEditorSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QFileInfo(filePath).fileName());
    resize(SheetParts::sheetSize(parent, QSize(800, 600)));
    // A save that is running finishes after the sheet closes: the editor's
    // write does not depend on this window.
    m_editor = new IndexFileEditor(filePath, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("fileSymbol"));
    icon->setPixmap(Style::symbolIcon(QStringLiteral("doc.text"), Style::color(Style::ColorRole::secondary, palette()))
                        .pixmap(18, 18));
    header->addWidget(icon);
    header->addWidget(SheetParts::label(QFileInfo(filePath).fileName(), int(Style::TextRole::headline), false, this));
    header->addStretch(1);
    m_badge = new QLabel(QStringLiteral("Modified"), this);
    m_badge->setObjectName(QStringLiteral("modifiedBadge"));
    m_badge->setFont(Style::font(Style::TextRole::caption));
    // Badge colours are fixed in a style sheet; updateState only shows or hides it.
    m_badge->setStyleSheet(QStringLiteral("QLabel { color: rgb(255,149,0); background: rgba(255,149,0,26);"
                                          " border-radius: 4px; padding: 2px 8px; }"));
    header->addWidget(m_badge);
    layout->addLayout(header);
    layout->addWidget(SheetParts::divider(this));

    m_body = new QStackedWidget(this);
    m_loading = new QWidget(m_body);
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(SheetParts::spinner(m_loading), 0, Qt::AlignCenter);
    loadingLayout->addWidget(
        SheetParts::label(QStringLiteral("Loading..."), int(Style::TextRole::body), true, m_loading), 0,
        Qt::AlignCenter);
    loadingLayout->addStretch(1);
    m_errorPage = new QWidget(m_body);
    auto *errorLayout = new QVBoxLayout(m_errorPage);
    errorLayout->setSpacing(12);
    errorLayout->addStretch(1);
    auto *warning = new QLabel(m_errorPage);
    warning->setObjectName(QStringLiteral("errorSymbol"));
    // The warning icon is as tall as one line of the largeTitle font.
    const int warningSide = QFontMetrics(Style::font(Style::TextRole::largeTitle)).height();
    warning->setPixmap(Style::symbolIcon(QStringLiteral("exclamationmark.triangle"), QColor(255, 59, 48))
                           .pixmap(warningSide, warningSide));
    errorLayout->addWidget(warning, 0, Qt::AlignCenter);
    m_error = SheetParts::label({}, int(Style::TextRole::body), true, m_errorPage);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLayout->addWidget(m_error);
    errorLayout->addStretch(1);
    m_text = new QPlainTextEdit(m_body);
    m_text->setObjectName(QStringLiteral("indexText"));
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->document()->setDocumentMargin(8);
    // Pages are added as loading, error, then text; updateState selects them by widget, not by
    // index.
    m_body->addWidget(m_loading);
    m_body->addWidget(m_errorPage);
    m_body->addWidget(m_text);
    layout->addWidget(m_body, 1);
    layout->addWidget(SheetParts::divider(this));

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 12, 16, 12);
    auto *external = new QPushButton(QStringLiteral("Open in External Editor"), this);
    external->setAutoDefault(false);
    buttons->addWidget(external);
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    // Return saves from the buttons; inside the text it inserts a line break.
    m_save->setDefault(true);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    // Captures filePath by value, so the lambda does not depend on any member of the dialog.
    connect(external, &QPushButton::clicked, this, [filePath] { openURL(QUrl::fromLocalFile(filePath)); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Save calls the editor directly and leaves the sheet open; whether it can be pressed comes
    // from canSave in updateState.
    connect(m_save, &QPushButton::clicked, m_editor, &IndexFileEditor::saveFile);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText in the loaded handler also emits textChanged; without this flag the loaded
        // text would be fed back to the editor as a user edit.
        if (m_settingText)
            return;
        // The blocks' own text: toPlainText() would turn no-break spaces
        // into spaces and line separators into line feeds.
        QStringList lines;
        // One line per block, so the list is sized to the block count.
        lines.reserve(m_text->document()->blockCount());
        for (QTextBlock block = m_text->document()->begin(); block.isValid(); block = block.next())
            lines.append(block.text());
        m_editor->setEditorLines(lines);
    });
    connect(m_editor, &IndexFileEditor::loaded, this, [this] {
        m_settingText = true;
        m_text->setPlainText(m_editor->editorText());
        m_settingText = false;
        // Focus goes to the text once it holds the loaded file.
        m_text->setFocus();
    });
    connect(m_editor, &IndexFileEditor::stateChanged, this, &MetadataEditorView::updateState);
    // Runs before loadFile, so the page, badge and Save button match the editor's state from the
    // start.
    updateState();
    m_editor->loadFile();
}

QWidget *MetadataEditorView::currentBody() const
{
    return m_body->currentWidget();
}

void MetadataEditorView::updateState()
{
    m_badge->setVisible(m_editor->hasChanges());
    m_save->setEnabled(m_editor->canSave());
    // Loading takes priority over an error, and an error over the text page.
    if (m_editor->isLoading()) {
        m_body->setCurrentWidget(m_loading);
    } else if (m_editor->errorMessage()) {
        // errorMessage() is dereferenced only after the check above has found a value.
        m_error->setText(*m_editor->errorMessage());
        m_body->setCurrentWidget(m_errorPage);
    } else {
        m_body->setCurrentWidget(m_text);
    }
}
