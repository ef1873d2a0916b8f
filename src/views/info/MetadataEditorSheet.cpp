/*
 * A dialog for editing the exif tags of the info model's primary file, driven by a
 * MetadataEditorModel that is parented to the FileInfoModel rather than to this dialog. The
 * constructor builds the title, search, scrolling rows, error box and footer, wires the model's
 * signals to updateFooter, updateError and accept, and only then loads the initial values and
 * builds the rows. rebuildRows discards and recreates every group header and field from
 * groupedRows(). Typing sends each edit straight to the model and refreshes only the footer. The
 * Save button and both shortcuts share one save lambda.
 */
#include "views/info/MetadataEditorSheet.h"

#include "metadata/FileInfoModel.h"
#include "metadata/MetadataEditorModel.h"
#include "views/batch/BatchSheetParts.h"
#include "views/info/RoundedBox.h"
#include "views/info/SheetParts.h"
#include "views/style/ColorStyle.h"
#include "views/style/LiteralText.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QColor errorRed(255, 59, 48);
}

MetadataEditorSheet::MetadataEditorSheet(FileInfoModel &infoModel, ExifToolService &exifTool, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("editAllMetadataSheet"));
    // The dialog is deleted once closed; the model outlives it because its parent is infoModel,
    // and the destroyed handler below decides when the model goes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Edit All Metadata"));
    resize(SheetParts::sheetSize(parent, QSize(600, 600)));

    // The logic belongs to the information sheet so that a save started here
    // finishes (and re-reads the tags) after this window has closed.
    QPointer<FileInfoModel> info(&infoModel);
    m_model = new MetadataEditorModel(
        exifTool, infoModel.primaryFile().path,
        [info](std::function<void()> done) {
            if (info)
                info->loadExifMetadata(std::move(done));
            else
                done();
        },
        &infoModel);
    // Seeds the model with the tags already read, before loadInitialValues runs at the end of the
    // constructor.
    m_model->setCurrentMetadata(infoModel.exifMetadata());
    MetadataEditorModel *model = m_model;
    // The lambda captures the raw model pointer because m_model belongs to the object being
    // destroyed. While a save is running, deletion waits for the model's next savingChanged
    // signal; otherwise the model is deleted right away.
    connect(this, &QObject::destroyed, model, [model] {
        if (model->isSaving())
            QObject::connect(model, &MetadataEditorModel::savingChanged, model, &QObject::deleteLater);
        else
            model->deleteLater();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *title = new QHBoxLayout;
    title->setContentsMargins(16, 12, 16, 12);
    title->addWidget(
        SheetParts::label(QStringLiteral("Edit All Metadata"), int(Style::TextRole::headline), false, this));
    title->addStretch(1);
    QToolButton *close = SheetParts::iconButton(
        SheetParts::icon(QStringLiteral("xmark.circle.fill"), style()->standardIcon(QStyle::SP_TitleBarCloseButton)),
        QStringLiteral("Close"), this);
    // The close button rejects the dialog, just as Cancel does.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    title->addWidget(close);
    layout->addLayout(title);
    layout->addWidget(SheetParts::divider(this));

    auto *searchBox = new RoundedBox(RoundedBox::Fill::quaternary, 8, this);
    auto *searchLayout = new QHBoxLayout(searchBox);
    searchLayout->setContentsMargins(12, 8, 12, 8);
    auto *glass = new QLabel(searchBox);
    glass->setPixmap(SheetParts::icon(QStringLiteral("magnifyingglass")).pixmap(16, 16));
    searchLayout->addWidget(glass);
    m_search = new QLineEdit(searchBox);
    m_search->setFrame(false);
    m_search->setPlaceholderText(QStringLiteral("Search metadata fields..."));
    // The clear button empties the text, which emits textChanged and rebuilds the rows with no
    // filter.
    m_search->setClearButtonEnabled(true);
    searchLayout->addWidget(m_search, 1);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 8, 16, 8);
    searchRow->addWidget(searchBox);
    layout->addLayout(searchRow);
    layout->addWidget(SheetParts::divider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With the scrollbar always shown, the content width stays the same whether or not the rows
    // overflow.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *content = new QWidget(scroll);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 16, 16, 16);
    contentLayout->setSpacing(16);
    // Holds only what rebuildRows creates, so clearing it leaves the error box and the trailing
    // stretch in place.
    m_rows = new QWidget(content);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(16);
    contentLayout->addWidget(m_rows);

    // Hidden until updateError finds a save error.
    m_errorBox = new RoundedBox(RoundedBox::Fill::error, 8, content);
    m_errorBox->setObjectName(QStringLiteral("saveErrorBox"));
    auto *errorLayout = new QVBoxLayout(m_errorBox);
    errorLayout->setSpacing(8);
    auto *errorTitleRow = new QHBoxLayout;
    auto *warning = new QLabel(m_errorBox);
    warning->setObjectName(QStringLiteral("saveErrorSymbol"));
    warning->setPixmap(Style::symbolIcon(QStringLiteral("exclamationmark.triangle.fill"), errorRed).pixmap(16, 16));
    errorTitleRow->addWidget(warning);
    QLabel *errorTitle =
        SheetParts::label(QStringLiteral("Save Errors"), int(Style::TextRole::subheadline), false, m_errorBox);
    errorTitle->setFont(Style::font(Style::TextRole::subheadline, QFont::DemiBold));
    QPalette red = errorTitle->palette();
    red.setColor(QPalette::WindowText, errorRed);
    errorTitle->setPalette(red);
    errorTitleRow->addWidget(errorTitle);
    errorTitleRow->addStretch(1);
    errorLayout->addLayout(errorTitleRow);
    m_errorText = SheetParts::label({}, int(Style::TextRole::caption), false, m_errorBox);
    m_errorText->setObjectName(QStringLiteral("saveErrorText"));
    m_errorText->setPalette(red);
    m_errorText->setWordWrap(true);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLayout->addWidget(m_errorText);
    m_errorBox->hide();
    contentLayout->addWidget(m_errorBox);
    // The stretch keeps the rows at the top when they are shorter than the viewport.
    contentLayout->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    layout->addWidget(SheetParts::divider(this));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 12, 16, 12);
    // Empty here; updateFooter fills in the modified count.
    m_footer = SheetParts::label({}, int(Style::TextRole::caption), true, this);
    footer->addWidget(m_footer);
    footer->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Without this, Return pressed in a field could trigger Cancel as the dialog's default button.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    // Made without a parent; adding it to the footer layout reparents it to the dialog.
    m_save = BatchSheetParts::prominentButton(QStringLiteral("Save Changes"));
    m_save->setToolTip(QStringLiteral("Ctrl+Return"));
    footer->addWidget(m_save);
    layout->addLayout(footer);

    auto *saveShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // Ctrl with Return and Ctrl with the keypad Enter are distinct key sequences, so each needs
    // its own shortcut.
    auto *saveShortcutEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    // Checking the button's enabled state makes the shortcuts follow the same rule as the button:
    // no save while one is running or while nothing has changed.
    auto save = [this] {
        if (m_save->isEnabled())
            m_model->saveChanges();
    };
    connect(saveShortcut, &QShortcut::activated, this, save);
    connect(saveShortcutEnter, &QShortcut::activated, this, save);
    connect(m_save, &QPushButton::clicked, this, save);
    // groupedRows depends on the search text, so every change of the text rebuilds the rows.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->setSearchText(text);
        rebuildRows();
    });
    connect(m_model, &MetadataEditorModel::savingChanged, this, &MetadataEditorSheet::updateFooter);
    connect(m_model, &MetadataEditorModel::saveErrorChanged, this, &MetadataEditorSheet::updateError);
    // Accepting closes the dialog, and WA_DeleteOnClose then deletes it.
    connect(m_model, &MetadataEditorModel::finished, this, &QDialog::accept);
    // A change that arrives while a load is still running is ignored; only a finished read
    // replaces the model's current tags and rebuilds the rows.
    connect(&infoModel, &FileInfoModel::exifMetadataChanged, this, [this, info] {
        if (info && !info->isLoadingExifMetadata()) {
            m_model->setCurrentMetadata(info->exifMetadata());
            rebuildRows();
        }
    });

    // Must come after setCurrentMetadata and before the first rebuildRows, so the fields show the
    // loaded values.
    m_model->loadInitialValues();
    rebuildRows();
}

QLineEdit *MetadataEditorSheet::fieldFor(const QString &key) const
{
    // Field names are "field:" plus the full key, set in rebuildRows; the result is null when that
    // row is not built, because its group is closed or it does not match the search.
    return m_rows->findChild<QLineEdit *>(QStringLiteral("field:") + key);
}

void MetadataEditorSheet::rebuildRows()
{
    // Rebuilt on a new search, a group opened or closed, or a new read; never
    // while typing, so the field being typed into keeps its focus.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QList<MetadataEditorModel::RowGroup> groups = m_model->groupedRows();
    if (groups.isEmpty()) {
        // The empty message depends on whether a search is narrowing the rows.
        QLabel *empty = SheetParts::label(m_model->searchText().isEmpty() ? QStringLiteral("No metadata found")
                                                                          : QStringLiteral("No matching fields"),
                                          int(Style::TextRole::subheadline), true, m_rows);
        empty->setObjectName(QStringLiteral("emptyText"));
        empty->setAlignment(Qt::AlignCenter);
        m_rowsLayout->addWidget(empty);
    }
    for (const MetadataEditorModel::RowGroup &group : groups) {
        // The open or closed state lives in the model, so it survives the rebuilds.
        const bool expanded = m_model->expandedGroups().contains(group.group);
        QToolButton *header = SheetParts::groupHeader(group.group, int(group.items.size()), expanded, m_rows);
        header->setObjectName(QStringLiteral("groupHeader:") + group.group);
        const QString name = group.group;
        // Captures the state as it was when the header was built; a click asks the model for the
        // opposite state.
        connect(header, &QToolButton::clicked, this, [this, name, expanded] {
            m_model->setGroupExpanded(name, !expanded);
            // The rebuild is queued because it deletes this header, whose clicked signal is still
            // being delivered; deferring it lets the click finish first.
            QMetaObject::invokeMethod(this, &MetadataEditorSheet::rebuildRows, Qt::QueuedConnection);
        });
        m_rowsLayout->addWidget(header);
        // A collapsed group shows only its header, so none of its fields exist.
        if (!expanded)
            continue;
        auto *items = new QWidget(m_rows);
        auto *itemsLayout = new QVBoxLayout(items);
        itemsLayout->setContentsMargins(8, 0, 0, 0);
        itemsLayout->setSpacing(12);
        for (const MetadataEditorModel::Row &row : group.items) {
            auto *rowWidget = new QWidget(items);
            auto *rowLayout = new QVBoxLayout(rowWidget);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(4);
            auto *line = new QHBoxLayout;
            QLabel *key = SheetParts::label(row.field, int(Style::TextRole::caption), true, rowWidget);
            if (row.isReadOnly) {
                QPalette faded = key->palette();
                QColor colour = faded.color(QPalette::WindowText);
                // The label keeps 70 % of its alpha, so an opaque colour at 1.0 becomes 0.7.
                colour.setAlphaF(colour.alphaF() * 0.7f);
                faded.setColor(QPalette::WindowText, colour);
                key->setPalette(faded);
            }
            line->addWidget(key);
            line->addStretch(1);
            if (row.isReadOnly) {
                auto *badge = new RoundedBox(RoundedBox::Fill::secondary, 4, rowWidget);
                badge->setObjectName(QStringLiteral("readOnlyBadge"));
                auto *badgeLayout = new QHBoxLayout(badge);
                badgeLayout->setContentsMargins(6, 2, 6, 2);
                badgeLayout->addWidget(
                    SheetParts::label(QStringLiteral("Read-only"), int(Style::TextRole::caption2), true, badge));
                line->addWidget(badge);
            }
            rowLayout->addLayout(line);
            auto *field = new QLineEdit(rowWidget);
            field->setObjectName(QStringLiteral("field:") + row.field);
            // The text is taken from the model, not from the widgets being replaced, so edits made
            // before a rebuild are shown again.
            field->setText(m_model->editedText(row));
            // Moves the cursor to the start so a long value shows its beginning rather than its
            // end.
            field->setCursorPosition(0);
            field->setPlaceholderText(row.isReadOnly ? QStringLiteral("Read-only field")
                                                     : QStringLiteral("Enter value..."));
            field->setEnabled(!row.isReadOnly);
            const QString fieldKey = row.field;
            // textEdited fires only for user edits, not for the setText above, so building the
            // rows records no changes.
            connect(field, &QLineEdit::textEdited, this, [this, fieldKey](const QString &text) {
                m_model->setEditedValue(fieldKey, text);
                // Only the footer is refreshed while typing; a rebuild would destroy the field
                // that has focus.
                updateFooter();
            });
            rowLayout->addWidget(field);
            itemsLayout->addWidget(rowWidget);
        }
        m_rowsLayout->addWidget(items);
    }
    // After every rebuild the footer shows the model's current count and save state.
    updateFooter();
}

void MetadataEditorSheet::updateFooter()
{
    m_footer->setText(QString::number(m_model->modifiedCount()) + QStringLiteral(" field(s) modified"));
    // Save is enabled only when no save is running and at least one field has changed.
    m_save->setEnabled(!m_model->isSaving() && m_model->hasChanges());
}

void MetadataEditorSheet::updateError()
{
    const std::optional<QString> &error = m_model->saveError();
    // When the error is cleared, value_or empties the text, and the box is hidden in the next
    // line.
    m_errorText->setText(error.value_or(QString()));
    m_errorBox->setVisible(error.has_value());
}
