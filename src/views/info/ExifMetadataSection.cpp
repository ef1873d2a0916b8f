/*
 * Shows the model's exiftool tags in collapsible groups, with a header row of refresh and "Edit
 * All" buttons and a red label for save errors. The widget holds no tag data of its own. Every
 * model signal about new tags, loading or open groups calls rebuild, which empties the body and
 * builds it again from the model's current state. Group toggles and single-field saves go back to
 * the model, and its signals drive the next rebuild. The full editor sheet is handed the same
 * model and exiftool service.
 */
#include "views/info/ExifMetadataSection.h"

#include "metadata/ExifTagRules.h"
#include "metadata/FileInfoModel.h"
#include "views/info/MetadataEditorSheet.h"
#include "views/info/RoundedBox.h"
#include "views/info/SheetParts.h"
#include "views/style/ColorStyle.h"
#include "views/style/LiteralText.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int tagLabelWidth = 120;

// A click reports the opposite of the expanded state the header was built with. Every toggle
// rebuilds the body with new headers, so that captured state is always the current one. The
// connection's context is the header, so it ends when the header is deleted.
QWidget *groupHeader(const QString &group, int count, bool expanded, QWidget *parent, std::function<void(bool)> toggled)
{
    QToolButton *header = SheetParts::groupHeader(group, count, expanded, parent);
    header->setObjectName(QStringLiteral("groupHeader"));
    QObject::connect(header, &QToolButton::clicked, header, [toggled, expanded] { toggled(!expanded); });
    return header;
}

} // namespace

ExifMetadataSection::ExifMetadataSection(FileInfoModel &model, ExifToolService &exifTool, QWidget *parent)
    : QWidget(parent), m_model(model), m_exifTool(exifTool)
{
    setObjectName(QStringLiteral("allMetadataSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->addWidget(SheetParts::label(QStringLiteral("All Metadata"), int(Style::TextRole::headline), false, this));
    header->addStretch(1);
    m_busy = SheetParts::spinner(this);
    header->addWidget(m_busy);
    m_refresh = SheetParts::iconButton(
        SheetParts::icon(QStringLiteral("arrow.clockwise"), style()->standardIcon(QStyle::SP_BrowserReload)),
        QStringLiteral("Refresh metadata"), this);
    m_editAll = SheetParts::iconButton(SheetParts::icon(QStringLiteral("square.and.pencil"),
                                                        Style::symbolIcon(QStringLiteral("pencil.and.list.clipboard"))),
                                       QStringLiteral("Edit metadata"), this);
    // When neither named icon resolves, the button shows the word "Edit" so it is not empty.
    if (m_editAll->icon().isNull())
        m_editAll->setText(QStringLiteral("Edit"));
    header->addWidget(m_refresh);
    header->addWidget(m_editAll);
    layout->addLayout(header);

    m_error = SheetParts::label({}, int(Style::TextRole::caption), false, this);
    m_error->setObjectName(QStringLiteral("fieldSaveError"));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The error text uses a fixed red whatever the theme. The label stays hidden until the model
    // reports a non-empty error.
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, QColor(255, 59, 48));
    m_error->setPalette(red);
    m_error->hide();
    layout->addWidget(m_error);

    m_body = new RoundedBox(RoundedBox::Fill::quaternary, 8, this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setSpacing(4);
    layout->addWidget(m_body);

    connect(m_refresh, &QToolButton::clicked, this, [this] { m_model.loadExifMetadata(); });
    connect(m_editAll, &QToolButton::clicked, this, &ExifMetadataSection::openEditAll);
    // Both new tag data and a changed set of open groups rebuild the whole body. The error label
    // lives outside the body, so rebuild never touches it.
    connect(&m_model, &FileInfoModel::exifMetadataChanged, this, &ExifMetadataSection::rebuild);
    connect(&m_model, &FileInfoModel::exifExpandedGroupsChanged, this, &ExifMetadataSection::rebuild);
    connect(&m_model, &FileInfoModel::fieldSaveErrorChanged, this, [this] {
        m_error->setText(m_model.fieldSaveError());
        m_error->setVisible(!m_model.fieldSaveError().isEmpty());
    });
    // The first build shows whatever the model holds already: the loading row, the empty caption
    // or the groups.
    rebuild();
}

void ExifMetadataSection::setGroupExpanded(const QString &group, bool expanded)
{
    m_model.setExifGroupExpanded(group, expanded);
}

void ExifMetadataSection::rebuild()
{
    // While loading, only the spinner shows in the header. Refresh and "Edit All" come back on the
    // rebuild that follows the end of loading.
    const bool loading = m_model.isLoadingExifMetadata();
    m_busy->setVisible(loading);
    m_refresh->setVisible(!loading);
    m_editAll->setVisible(!loading);

    // Rebuilt in place: the body's height follows its content.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        // Each old widget is hidden so it leaves the view at once. deleteLater leaves its
        // destruction to the event loop, so a widget whose signal led here is not destroyed inside
        // its own handler.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item to the caller. Deleting it frees only the item; the widget
        // is dealt with above.
        delete item;
    }
    if (loading) {
        auto *row = new QWidget(m_body);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(SheetParts::spinner(row));
        rowLayout->addWidget(SheetParts::label(QStringLiteral("Loading metadata with ExifTool..."),
                                               int(Style::TextRole::body), true, row));
        rowLayout->addStretch(1);
        m_bodyLayout->addWidget(row);
        return;
    }
    const QJsonObject &metadata = m_model.exifMetadata();
    // An empty tag object leaves one caption in the body and no group headers.
    if (metadata.isEmpty()) {
        m_bodyLayout->addWidget(
            SheetParts::label(QStringLiteral("No metadata found"), int(Style::TextRole::caption), true, m_body));
        return;
    }
    for (const ExifTagRules::Group &group : ExifTagRules::groupedMetadata(metadata)) {
        // A group is open only if its name is in the model's set, so a group's open state survives
        // every rebuild.
        const bool expanded = m_model.exifExpandedGroups().contains(group.group);
        const QString name = group.group;
        // The toggle is queued, so the model change, and the rebuild that deletes this header, run
        // only after the click handler has returned. With this section as context, the queued call
        // is dropped if the section is destroyed first.
        m_bodyLayout->addWidget(groupHeader(name, int(group.items.size()), expanded, m_body, [this, name](bool on) {
            QMetaObject::invokeMethod(
                this, [this, name, on] { setGroupExpanded(name, on); }, Qt::QueuedConnection);
        }));
        // A collapsed group shows only its header with its tag count; none of its rows are built.
        if (!expanded)
            continue;
        auto *items = new QWidget(m_body);
        items->setObjectName(QStringLiteral("group:") + name);
        auto *itemsLayout = new QVBoxLayout(items);
        itemsLayout->setContentsMargins(8, 0, 0, 0);
        itemsLayout->setSpacing(4);
        for (const ExifTagRules::Item &item : group.items) {
            auto *row = new QWidget(items);
            // The "group:" and "tag:" object names make each group and row findable by name, for
            // example through findChild.
            row->setObjectName(QStringLiteral("tag:") + item.fullKey);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 2, 0, 2);
            rowLayout->setSpacing(8);
            // The short key sits in a fixed 120-pixel column that wraps onto more lines. The full
            // key is what identifies the tag for the read-only check and for saving.
            auto *label = SheetParts::label(item.key, int(Style::TextRole::caption), true, row);
            label->setFixedWidth(tagLabelWidth);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            auto *value = SheetParts::label(item.value, int(Style::TextRole::caption), false, row);
            value->setObjectName(QStringLiteral("tagValue"));
            value->setWordWrap(true);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // At most three lines; a longer value is cut, the tooltip-free
            // selectable label keeps the sheet usable with 10,000 characters.
            value->setMaximumHeight(value->fontMetrics().lineSpacing() * 3 + 2);
            // With a line spacing of 16, the cap above is 16 × 3 + 2 = 50 pixels. The 60-pixel
            // minimum keeps some value visible when the row is narrow.
            value->setMinimumWidth(60);
            // An Ignored horizontal policy lets the value take whatever width the row leaves, so a
            // long unbroken value does not widen the sheet.
            value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            rowLayout->addWidget(label, 0, Qt::AlignTop);
            rowLayout->addWidget(value, 1, Qt::AlignTop);
            // Only tags that ExifTagRules does not mark read-only get an edit button.
            if (!ExifTagRules::isReadOnly(item.fullKey)) {
                auto *edit = SheetParts::iconButton(
                    SheetParts::icon(QStringLiteral("pencil"), QIcon::fromTheme(QStringLiteral("document-edit"))),
                    QStringLiteral("Edit"), row);
                edit->setObjectName(QStringLiteral("editButton"));
                // As with "Edit All", a text glyph stands in when no pencil icon is found.
                if (edit->icon().isNull())
                    edit->setText(QStringLiteral("✎"));
                // The key and the text shown in this build are copied into the lambda. The dialog
                // then opens with them even after the item list is gone.
                const QString key = item.fullKey;
                const QString text = item.value;
                connect(edit, &QToolButton::clicked, this, [this, key, text] { editField(key, text); });
                rowLayout->addWidget(edit, 0, Qt::AlignTop);
            }
            itemsLayout->addWidget(row);
        }
        m_bodyLayout->addWidget(items);
    }
}

void ExifMetadataSection::editField(const QString &fullKey, const QString &value)
{
    // The dialog is window-modal and deletes itself on close. open() returns at once, so editField
    // does not wait for the user.
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("editFieldDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(QStringLiteral("Edit Field"));
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(SheetParts::label(QStringLiteral("Edit Field"), int(Style::TextRole::headline), false, dialog));
    layout->addWidget(
        SheetParts::label(QStringLiteral("Editing: ") + fullKey, int(Style::TextRole::callout), true, dialog));
    // The field starts with the value as it was shown, so saving it unchanged writes the same text
    // back.
    auto *field = new QLineEdit(value, dialog);
    field->setPlaceholderText(QStringLiteral("Value"));
    field->setMinimumWidth(320);
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton *save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    save->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    // The write takes the text left in the field; the dialog closes at once
    // and does not wait for it.
    connect(dialog, &QDialog::accepted, this,
            [this, fullKey, field] { m_model.saveMetadataField(fullKey, field->text()); });
    // Cancel only closes the dialog. Only the accepted path reaches the model.
    dialog->open();
}

void ExifMetadataSection::openEditAll()
{
    // The sheet's parent is the top-level window rather than this section, so it is not destroyed
    // with the section.
    auto *sheet = new MetadataEditorSheet(m_model, m_exifTool, window());
    sheet->open();
}
