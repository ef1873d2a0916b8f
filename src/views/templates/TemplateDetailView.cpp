/*
 * Shows one template as a read-only pane: a header with its name, summary and an Edit button, a
 * scrolling column of cards for its renaming, folder, resize and metadata steps and the variables
 * it uses, and a footer for applying it. The cards are built once from the template copy. The
 * footer's count line, Apply button and folder label are filled by refresh, which runs at
 * construction, on every AppState::changed and after each output-folder change. The file list and
 * count are read from AppState on each call, and openApplySheet hands the resolved folder and
 * current files to a new ApplyTemplateView.
 */
#include "views/templates/TemplateDetailView.h"

#include "platform/DateFormat.h"
#include "services/TemplateApplyFiles.h"
#include "state/AppState.h"
#include "views/batch/BatchSheetParts.h"
#include "views/layers/NestedSheet.h"
#include "views/layout/FlowLayout.h"
#include "views/sidebar/ElidedLabel.h"
#include "views/style/Symbols.h"
#include "views/templates/ApplyTemplateView.h"
#include "views/templates/TemplateManagerView.h"
#include "views/templates/TemplateWidgets.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

using namespace TemplateWidgets;

namespace {

// The tertiary italic line the cards show in place of a step the template leaves out.
QLabel *italicNote(const QString &text)
{
    QFont font = Style::font(Style::TextRole::body);
    font.setItalic(true);
    return label(text, font, Style::ColorRole::tertiary);
}

// A headline with a symbol above a card that pads the given content by 16 on each side.
QWidget *sectionCard(const QString &title, const QString &symbolName, QWidget *content)
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(symbolLabel(symbolName, title, Style::TextRole::headline, Style::ColorRole::primary));
    QFrame *box = card();
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(16, 16, 16, 16);
    inner->addWidget(content);
    column->addWidget(box);
    return section;
}

// Two columns of texts: each name in the secondary colour on the left, its value on the right, in
// the given order.
QWidget *labelledRows(const QList<QPair<QString, QString>> &rows)
{
    auto *widget = new QWidget;
    auto *form = new QFormLayout(widget);
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(8);
    form->setHorizontalSpacing(16);
    for (const auto &[name, value] : rows)
        form->addRow(label(name, Style::TextRole::body, Style::ColorRole::secondary), label(value));
    return widget;
}

// A pattern that is set but empty counts as none and shows the italic note too.
QWidget *patternContent(const std::optional<QString> &pattern, const QString &none)
{
    if (pattern && !pattern->isEmpty())
        return label(*pattern, monospaced(Style::TextRole::body), Style::ColorRole::primary);
    return italicNote(none);
}

QWidget *variableChip(TemplateVariable variable)
{
    auto *chip = new QFrame;
    chip->setObjectName(QStringLiteral("variableChip"));
    // The selector matches the frame's object name, so the background and rounding reach only the
    // chip frame and not the labels inside it.
    chip->setStyleSheet(QStringLiteral("#variableChip { background: palette(base); border-radius: 6px; }"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(4);
    row->addWidget(
        label(templateVariableToken(variable), monospaced(Style::TextRole::caption), Style::ColorRole::primary));
    // The arrow is sized to the height of one caption2 text line.
    const int size = QFontMetrics(Style::font(Style::TextRole::caption2)).height();
    row->addWidget(symbol(QStringLiteral("arrow.right"), size, Style::color(Style::ColorRole::tertiary)));
    row->addWidget(label(templateVariableExample(variable), Style::TextRole::caption, Style::ColorRole::secondary));
    return chip;
}

} // namespace

TemplateDetailView::TemplateDetailView(AppState &appState, const Template &templateValue, std::function<void()> onEdit,
                                       QWidget *parent)
    : QWidget(parent), m_appState(appState), m_template(templateValue), m_onEdit(std::move(onEdit))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(
        label(m_template.name, Style::font(Style::TextRole::title2, QFont::DemiBold), Style::ColorRole::primary));
    titles->addWidget(label(m_template.summary(), Style::TextRole::subheadline, Style::ColorRole::secondary));
    header->addLayout(titles);
    header->addStretch();
    auto *edit = new QPushButton(QStringLiteral("Edit Template"));
    edit->setToolTip(QStringLiteral("Edit this template"));
    // The edit callback may be empty; the button then does nothing.
    connect(edit, &QPushButton::clicked, this, [this] {
        if (m_onEdit)
            m_onEdit();
    });
    header->addWidget(edit, 0, Qt::AlignTop);
    layout->addLayout(header);
    layout->addWidget(divider());

    auto *scroll = new QScrollArea;
    // The card column is resized with the viewport; the stretch of 1 below gives the scroll area
    // all the height the header and footer leave.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildCards());
    layout->addWidget(scroll, 1);
    layout->addWidget(divider());
    layout->addWidget(buildFooter());

    // Keeps the count line and the Apply button's state in step with the active pane's folder and
    // selection.
    connect(&m_appState, &AppState::changed, this, &TemplateDetailView::refresh);
    // Placed after buildFooter, because refresh writes into the footer's labels and buttons.
    refresh();
}

QWidget *TemplateDetailView::buildCards()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(24);
    column->addWidget(
        sectionCard(QStringLiteral("Renaming Pattern"), QStringLiteral("pencil"),
                    patternContent(m_template.renamingPattern, QStringLiteral("No renaming pattern defined"))));
    column->addWidget(
        sectionCard(QStringLiteral("Folder Structure"), QStringLiteral("folder"),
                    patternContent(m_template.folderPattern, QStringLiteral("No folder structure defined"))));

    QWidget *resize = nullptr;
    // A resize step that exists but is turned off shows the same note as none.
    if (m_template.resizeSettings && m_template.resizeSettings->enabled) {
        const ResizeSettings &settings = *m_template.resizeSettings;
        resize = labelledRows({{QStringLiteral("Max Size"), maxSizeText(settings)},
                               {QStringLiteral("Format"), imageFormatDisplayName(settings.format)},
                               {QStringLiteral("Quality"), qualityText(settings.quality)}});
    } else {
        resize = italicNote(QStringLiteral("No resize settings"));
    }
    column->addWidget(
        sectionCard(QStringLiteral("Resize Settings"), QStringLiteral("arrow.down.right.and.arrow.up.left"), resize));

    QWidget *metadata = nullptr;
    if (m_template.metadataAdjustmentSettings && m_template.metadataAdjustmentSettings->enabled) {
        const MetadataAdjustmentSettings &settings = *m_template.metadataAdjustmentSettings;
        QList<QPair<QString, QString>> rows{{QStringLiteral("Adjustment"), settings.summary()}};
        // The offset row appears only when shifting by time, and the Set To row only with a valid
        // specific moment.
        if (settings.adjustTime)
            rows.append({QStringLiteral("Time Offset"), timeOffsetText(settings)});
        if (settings.setSpecificDateTime && settings.specificDateTime.isValid())
            rows.append(
                {QStringLiteral("Set To"),
                 DateFormat::format(settings.specificDateTime, DateFormat::Style::medium, DateFormat::Style::medium)});
        metadata = labelledRows(rows);
    } else {
        metadata = italicNote(QStringLiteral("No metadata adjustment"));
    }
    column->addWidget(sectionCard(QStringLiteral("Metadata Adjustment"), QStringLiteral("tag"), metadata));

    const QList<TemplateVariable> used = m_template.usedVariables();
    // With no variables in use the whole block, title included, is left out.
    if (!used.isEmpty()) {
        auto *block = new QVBoxLayout;
        block->setSpacing(12);
        block->addWidget(label(QStringLiteral("Variables Used"), Style::TextRole::headline));
        auto *chips = new QWidget;
        chips->setObjectName(QStringLiteral("variableChips"));
        auto *flow = new FlowLayout(8, chips);
        for (TemplateVariable variable : used)
            flow->addWidget(variableChip(variable));
        block->addWidget(chips);
        column->addLayout(block);
    }
    column->addStretch();
    return content;
}

QWidget *TemplateDetailView::buildFooter()
{
    auto *footer = new QWidget;
    auto *column = new QVBoxLayout(footer);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(12);
    folderRow->addWidget(label(QStringLiteral("Output Folder"), Style::TextRole::body, Style::ColorRole::secondary));
    // One line, shortened in the middle: a long name never pushes the
    // buttons out of the row.
    m_folderName = new ElidedLabel(QString(), Qt::ElideMiddle);
    m_folderName->setObjectName(QStringLiteral("outputFolderName"));
    folderRow->addWidget(m_folderName, 1);
    auto *choose = new QPushButton(QStringLiteral("Choose..."));
    choose->setToolTip(QStringLiteral("Select output folder for organized files"));
    connect(choose, &QPushButton::clicked, this, &TemplateDetailView::chooseOutputFolder);
    folderRow->addWidget(choose);
    m_resetFolder = new QPushButton;
    m_resetFolder->setFlat(true);
    m_resetFolder->setIcon(
        Style::symbolIcon(QStringLiteral("xmark.circle.fill"), Style::color(Style::ColorRole::secondary)));
    m_resetFolder->setToolTip(QStringLiteral("Reset to source folder"));
    connect(m_resetFolder, &QPushButton::clicked, this, [this] { setOutputFolder(QString()); });
    folderRow->addWidget(m_resetFolder);
    column->addLayout(folderRow);

    auto *applyRow = new QHBoxLayout;
    m_countLine = label(QString(), Style::TextRole::subheadline, Style::ColorRole::secondary);
    applyRow->addWidget(m_countLine);
    applyRow->addStretch();
    m_apply = BatchSheetParts::prominentButton(QStringLiteral("Apply Template"));
    m_apply->setMinimumHeight(32);
    m_apply->setToolTip(QStringLiteral("Apply this template to photos"));
    connect(m_apply, &QPushButton::clicked, this, &TemplateDetailView::openApplySheet);
    applyRow->addWidget(m_apply);
    column->addLayout(applyRow);
    return footer;
}

// Spontaneous show events come from the window system, such as restoring the window; only a show
// caused by the application clears the folder, so the pane comes back on Same as source.
void TemplateDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A chosen folder lasts only while the pane stays on screen.
    if (!event->spontaneous())
        setOutputFolder(QString());
}

QList<FileItem> TemplateDetailView::filesToProcess() const
{
    // Goes through AppState each time, so a selection change is seen on the next call without a
    // refresh.
    return TemplateApplyFiles::filesToProcess(m_appState.selectionState().currentSelection(), m_appState.currentPath());
}

bool TemplateDetailView::isApplyDisabled() const
{
    // Apply stays off when the template does nothing or when no files would be processed.
    return !m_template.doesSomething() || filesToProcess().isEmpty();
}

QString TemplateDetailView::resolvedOutputFolder() const
{
    // For example, with nothing chosen and the active pane showing a folder, that folder is used;
    // with no pane folder either, the home folder.
    if (!m_outputFolder.isEmpty())
        return m_outputFolder;
    if (!m_appState.currentPath().isEmpty())
        return m_appState.currentPath();
    return QDir::homePath();
}

QString TemplateDetailView::fileCountLine() const
{
    // The selection's raw size is counted here, not the filtered filesToProcess list that the
    // folder case below uses.
    const qsizetype selected = m_appState.selectionState().currentSelection().size();
    // A selection wins over the folder: 1 selected gives "1 file selected", 3 gives "3 files
    // selected".
    if (selected > 0)
        return QString::number(selected) + (selected == 1 ? QStringLiteral(" file") : QStringLiteral(" files")) +
               QStringLiteral(" selected");
    const QString folder = m_appState.currentPath();
    if (folder.isEmpty())
        return QStringLiteral("No folder selected");
    const qsizetype photos = filesToProcess().size();
    if (photos == 0)
        return QStringLiteral("No photos in folder");
    // For example, 12 files in /photos/Trip gives "12 photos in Trip"; QFileInfo takes only the
    // last path part.
    return QString::number(photos) + (photos == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos")) +
           QStringLiteral(" in ") + QFileInfo(folder).fileName();
}

void TemplateDetailView::setOutputFolder(const QString &folder)
{
    m_outputFolder = folder;
    refresh();
}

QString TemplateDetailView::maxSizeText(const ResizeSettings &settings)
{
    // Width 1920 and height 1080 give "1920 × 1080 px"; width alone gives "1920 px (width)";
    // neither gives "Not set".
    if (settings.maxWidth && settings.maxHeight)
        return QString::number(*settings.maxWidth) + QStringLiteral(" \u00D7 ") + QString::number(*settings.maxHeight) +
               QStringLiteral(" px");
    if (settings.maxWidth)
        return QString::number(*settings.maxWidth) + QStringLiteral(" px (width)");
    if (settings.maxHeight)
        return QString::number(*settings.maxHeight) + QStringLiteral(" px (height)");
    return QStringLiteral("Not set");
}

QString TemplateDetailView::qualityText(double quality)
{
    // Truncates rather than rounds: 0.75 gives "75%". A non-finite product, or one beyond 1e9 in
    // size, shows "--", which keeps the qint64 conversion in range.
    const double percent = std::trunc(quality * 100);
    if (!std::isfinite(percent) || std::abs(percent) > 1e9)
        return QStringLiteral("--");
    return QString::number(qint64(percent)) + u'%';
}

QString TemplateDetailView::timeOffsetText(const MetadataAdjustmentSettings &settings)
{
    // The sign comes from the direction and the three amounts follow as stored: subtract with 1,
    // 30 and 0 gives "-1h 30m 0s".
    return (settings.timeAdjustmentDirection == TimeAdjustmentDirection::add ? QStringLiteral("+")
                                                                             : QStringLiteral("-")) +
           QString::number(settings.timeAdjustmentHours) + QStringLiteral("h ") +
           QString::number(settings.timeAdjustmentMinutes) + QStringLiteral("m ") +
           QString::number(settings.timeAdjustmentSeconds) + u's';
}

void TemplateDetailView::refresh()
{
    // Guards against a call before buildFooter has set the footer pointers.
    if (!m_countLine)
        return;
    const QString line = fileCountLine();
    m_countLine->setText(line);
    // The muted colour is picked by matching the texts fileCountLine returns, so a change to those
    // two strings must be made here too.
    const bool muted = line == QLatin1String("No folder selected") || line == QLatin1String("No photos in folder");
    QPalette palette = m_countLine->palette();
    palette.setColor(QPalette::WindowText,
                     Style::color(muted ? Style::ColorRole::tertiary : Style::ColorRole::secondary));
    m_countLine->setPalette(palette);
    m_apply->setEnabled(!isApplyDisabled());

    QFont font = Style::font(Style::TextRole::body);
    // With no chosen folder the label reads Same as source in tertiary italic; a chosen one shows
    // just its last path part in primary upright text.
    font.setItalic(m_outputFolder.isEmpty());
    m_folderName->setFont(font);
    m_folderName->setText(m_outputFolder.isEmpty() ? QStringLiteral("Same as source")
                                                   : QFileInfo(m_outputFolder).fileName());
    QPalette folderPalette = m_folderName->palette();
    folderPalette.setColor(QPalette::WindowText, Style::color(m_outputFolder.isEmpty() ? Style::ColorRole::tertiary
                                                                                       : Style::ColorRole::primary));
    m_folderName->setPalette(folderPalette);
    // The reset button appears only while a folder is chosen; pressing it sets the empty folder
    // and so comes back here.
    m_resetFolder->setVisible(!m_outputFolder.isEmpty());
}

void TemplateDetailView::chooseOutputFolder()
{
    // The dialog opens at the resolved folder; a cancelled dialog returns an empty string and
    // leaves the current choice as it is.
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Choose Output Folder"),
                                                             resolvedOutputFolder(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        setOutputFolder(folder);
}

void TemplateDetailView::openApplySheet()
{
    // The method is public and callable without the button, so the disabled rule is checked again
    // here.
    if (isApplyDisabled())
        return;
    auto *sheet = new ApplyTemplateView(m_appState, m_template, resolvedOutputFolder(), filesToProcess(), this);
    // The sheet deletes itself once closed; this view keeps no pointer to it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Over the whole template manager this view is part of, not over the
    // detail column alone.
    QWidget *owner = this;
    // Walks up to the enclosing window and keeps the last TemplateManagerView passed, the
    // outermost one; with none found, the sheet sits over this view.
    for (QWidget *above = parentWidget(); above && !above->isWindow(); above = above->parentWidget())
        if (qobject_cast<TemplateManagerView *>(above))
            owner = above;
    NestedSheet::open(sheet, owner, false);
    // Emitted after the sheet is opened, with the sheet itself.
    Q_EMIT applySheetOpened(sheet);
}
