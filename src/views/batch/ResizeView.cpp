/*
 * Builds the Resize Images sheet as a view over a ResizeSheetModel that the view creates and
 * parents to itself. The constructor assembles a header, a stacked widget whose main face holds a
 * splitter (options column beside the image list) over the footer, then the keyboard shortcuts.
 * Widgets write user edits into the model through its setters, and the model's changed signal runs
 * updateState, which copies every model value back into the widgets. The runChanged signal runs
 * the lighter updateRun, which refreshes only the file rows and the run footer. On completion
 * updateState builds the completion face once and switches the stack to it.
 */
#include "views/batch/ResizeView.h"

#include "batch/ResizeOptions.h"
#include "batch/ResizeSheetModel.h"
#include "platform/ShowInFileManager.h"
#include "state/AppState.h"
#include "views/batch/BatchCompletionView.h"
#include "views/batch/BatchFileListModel.h"
#include "views/batch/BatchFileListView.h"
#include "views/batch/BatchFooter.h"
#include "views/batch/BatchSheetParts.h"
#include "views/info/LineClampLabel.h"
#include "views/sidebar/ElidedLabel.h"
#include "views/style/ColorStyle.h"
#include "views/style/SheetInputGuard.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"
#include "views/templates/TemplateWidgets.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>

using namespace TemplateWidgets;

namespace {

// Adds a titled vertical box to the column and returns it for the caller to fill; the 12-pixel
// spacing is what puts the first content 12 below the title.
QVBoxLayout *section(QVBoxLayout *column, const QString &title)
{
    auto *box = new QVBoxLayout;
    box->setSpacing(12);
    box->addWidget(label(title, Style::TextRole::headline));
    column->addLayout(box);
    return box;
}

// Only the checkbox is returned, so callers connect it and set its state while the caption,
// indented 24 pixels to sit under the checkbox text, stays fixed.
QCheckBox *switchWithCaption(QVBoxLayout *box, const QString &title, const QString &caption,
                             const QColor &captionColour)
{
    auto *toggle = new QCheckBox(title);
    box->addWidget(toggle);
    QLabel *note = BatchSheetParts::colouredLabel(caption, captionColour, int(Style::TextRole::caption));
    note->setContentsMargins(24, 0, 0, 0);
    box->addWidget(note);
    return toggle;
}

// One size preset: a selection ring, the name, and the width in pixels.
QWidget *presetRow(const ResizePreset &preset, bool isSelected, std::function<void()> onSelect)
{
    // The row is a flat tool button that hosts a layout, so the whole row is one clickable target,
    // and its name doubles as the accessible name.
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("presetRow"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setAccessibleName(preset.name);
    QColor fill = Style::color(Style::ColorRole::accent);
    // The selected row gets the accent colour at 10% opacity and the others get a fully
    // transparent fill, so every row keeps the same shape and only the tint changes.
    fill.setAlphaF(isSelected ? 0.1 : 0.0);
    button->setStyleSheet(QStringLiteral("QToolButton#presetRow { background: %1; border: none; border-radius: 6px; }")
                              .arg(fill.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    row->addWidget(
        symbol(isSelected ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"), 16,
               isSelected ? Style::color(Style::ColorRole::accent) : Style::color(Style::ColorRole::separator)));
    row->addWidget(label(preset.name));
    row->addStretch();
    // The width is optional, and a preset without one shows no pixel caption.
    if (preset.width)
        row->addWidget(label(QString::number(*preset.width) + QStringLiteral("px"), Style::TextRole::caption,
                             Style::ColorRole::tertiary));
    // The minimum height is taken from the layout's hint, which keeps the button at least as tall
    // as its row of symbol, name and width.
    button->setMinimumHeight(row->sizeHint().height());
    // The callback is moved into the lambda, and because the button is the connection's context,
    // the connection ends when the row is deleted on a rebuild.
    QObject::connect(button, &QToolButton::clicked, button, [onSelect = std::move(onSelect)] { onSelect(); });
    return button;
}

} // namespace

// The model is parented to this view, so the view owns it and it lives as long as the view.
ResizeView::ResizeView(AppState &appState, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_model(new ResizeSheetModel(appState, this))
{
    // The default chooser runs a modal, directories-only dialog starting at the given folder. It
    // returns nullopt on cancel or an empty selection and otherwise returns the first selected
    // path.
    chooseFolder = [this](const QString &start) -> std::optional<QString> {
        QFileDialog dialog(this, QStringLiteral("Choose output folder for resized images"), start);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first();
    };

    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    BatchSheetParts::Header header = BatchSheetParts::header(QStringLiteral("Resize Images"));
    m_countLine = header.countLine;
    m_stop = header.stopButton;
    m_close = header.closeButton;
    // Stop and Close go straight to model slots, and any visible result comes back through the
    // model's changed signal.
    connect(m_stop, &QPushButton::clicked, m_model, &ResizeSheetModel::stopProcessing);
    connect(m_close, &QAbstractButton::clicked, m_model, &ResizeSheetModel::dismiss);
    column->addWidget(header.widget);
    column->addWidget(divider());

    // The stack holds the main face first, and buildCompletion later adds the completion face to
    // it.
    m_faces = new QStackedWidget;
    auto *main = new QWidget;
    auto *mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);
    auto *split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->addWidget(buildOptions());
    split->addWidget(buildImageList());
    // Collapsing is disabled, so neither pane can be dragged away entirely; the initial widths are
    // 280 for the options and 350 for the list.
    split->setSizes({280, 350});
    mainColumn->addWidget(split, 1);
    mainColumn->addWidget(divider());

    m_footer = new BatchFooter(QStringLiteral("Resize"));
    m_overwriteTag =
        BatchSheetParts::colouredLabel(QStringLiteral("(overwrite)"), orange(), int(Style::TextRole::subheadline));
    m_footer->addStatusTag(m_overwriteTag);
    // The footer note, which carries the RAW-skip text, is drawn in orange.
    QPalette notePalette = m_footer->note()->palette();
    notePalette.setColor(QPalette::WindowText, orange());
    m_footer->note()->setPalette(notePalette);
    m_resize = m_footer->actionButton();
    connect(m_resize, &QPushButton::clicked, m_model, &ResizeSheetModel::startResize);
    mainColumn->addWidget(m_footer);
    m_faces->addWidget(main);
    column->addWidget(m_faces, 1);

    // Ctrl+Return is Done once the run is over; Escape does what the Close
    // button does, while it is offered.
    BatchSheetParts::addShortcuts(
        this,
        [this] {
            // Before the run is complete, Ctrl+Return does nothing here.
            if (m_model->isComplete())
                m_model->finish();
        },
        [this] {
            // This is tied to the Close button's visibility, which updateState hides while
            // processing or once complete, so Escape cannot dismiss a running or finished sheet.
            if (m_close->isVisible())
                m_model->dismiss();
        });

    connect(m_model, &ResizeSheetModel::changed, this, &ResizeView::updateState);
    // Progress reaches only the footer and the row of the file that moved; the
    // rest of the sheet follows the model's other changes.
    connect(m_model, &ResizeSheetModel::runChanged, this, &ResizeView::updateRun);
    // This must come after every widget above exists, because updateState reads the footer, fields
    // and list. It syncs the widgets before the first change signal arrives.
    updateState();
    SheetInputGuard::install(this);
}

QWidget *ResizeView::buildOptions()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(24);

    // The rows sit 4 apart, 12 below the title.
    m_presets = new QVBoxLayout;
    m_presets->setSpacing(4);
    section(column, QStringLiteral("Size Preset"))->addLayout(m_presets);
    // The first call always builds the rows, because the layout is still empty.
    rebuildPresets();

    QVBoxLayout *custom = section(column, QStringLiteral("Custom Size"));
    auto *sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(8);
    // The field listens to textEdited rather than textChanged, so updateState's own setText calls
    // are not sent back into the model.
    m_sizeField = new QLineEdit(m_model->maxSize());
    m_sizeField->setPlaceholderText(QStringLiteral("Size"));
    m_sizeField->setFixedWidth(80);
    m_sizeField->setAlignment(Qt::AlignCenter);
    connect(m_sizeField, &QLineEdit::textEdited, m_model, &ResizeSheetModel::setMaxSize);
    sizeRow->addWidget(m_sizeField);
    sizeRow->addWidget(label(QStringLiteral("px (longest edge)"), Style::TextRole::body, Style::ColorRole::secondary));
    sizeRow->addStretch();
    custom->addLayout(sizeRow);

    QVBoxLayout *format = section(column, QStringLiteral("Output Format"));
    m_format = new QComboBox;
    m_format->setAccessibleName(QStringLiteral("Format"));
    m_format->setMaximumWidth(140);
    // Each item stores the format enum as an int, and the lambda below casts it back.
    for (ImageFormat value : allImageFormats())
        m_format->addItem(imageFormatDisplayName(value), int(value));
    connect(m_format, &QComboBox::currentIndexChanged, this,
            [this] { m_model->setFormat(ImageFormat(m_format->currentData().toInt())); });
    format->addWidget(m_format);
    auto *qualityBox = new QVBoxLayout;
    qualityBox->setSpacing(6);
    auto *qualityRow = new QHBoxLayout;
    qualityRow->addWidget(label(QStringLiteral("Quality"), Style::TextRole::subheadline, Style::ColorRole::secondary));
    qualityRow->addStretch();
    m_qualityText = label(QString(), Style::TextRole::subheadline, Style::ColorRole::secondary);
    m_qualityText->setFont(monospaced(Style::TextRole::subheadline));
    qualityRow->addWidget(m_qualityText);
    qualityBox->addLayout(qualityRow);
    // Steps of 0.05 from 0.1 to 1.0, held as whole twentieths.
    m_quality = new QSlider(Qt::Horizontal);
    // The range runs from 2 to 20 twentieths. For example, a model quality of 0.75 becomes
    // qRound(15) = 15, and moving the slider to 7 sets 7 / 20.0 = 0.35.
    m_quality->setRange(2, 20);
    m_quality->setValue(qRound(m_model->quality() * 20));
    connect(m_quality, &QSlider::valueChanged, this, [this](int steps) { m_model->setQuality(steps / 20.0); });
    qualityBox->addWidget(m_quality);
    format->addLayout(qualityBox);

    QVBoxLayout *options = section(column, QStringLiteral("Options"));
    m_excludeRaw =
        switchWithCaption(options, QStringLiteral("Exclude RAW files"), QStringLiteral("RAW files will be skipped"),
                          Style::color(Style::ColorRole::secondary));
    m_excludeRaw->setChecked(m_model->excludeRawFiles());
    connect(m_excludeRaw, &QCheckBox::toggled, m_model, &ResizeSheetModel::setExcludeRawFiles);

    QVBoxLayout *output = section(column, QStringLiteral("Output Folder"));
    m_sameFolder = switchWithCaption(output, QStringLiteral("Save to same folder"),
                                     QStringLiteral("Original files will be overwritten"), orange());
    connect(m_sameFolder, &QCheckBox::toggled, m_model, &ResizeSheetModel::setUseSameFolder);
    m_folderBox = new QWidget;
    auto *folderColumn = new QVBoxLayout(m_folderBox);
    folderColumn->setContentsMargins(0, 0, 0, 0);
    auto *folderRowBox = new QFrame;
    folderRowBox->setObjectName(QStringLiteral("folderRow"));
    // The row is filled with the base colour at half opacity. In the stylesheet, arg fills %1 with
    // the separator border colour and %2 with this fill.
    QColor rowFill = palette().color(QPalette::Base);
    rowFill.setAlphaF(0.5);
    folderRowBox->setStyleSheet(
        QStringLiteral("QFrame#folderRow { background: %2; border: 1px solid %1; border-radius: 6px; }")
            .arg(Style::color(Style::ColorRole::separator).name(QColor::HexArgb), rowFill.name(QColor::HexArgb)));
    auto *folderRow = new QHBoxLayout(folderRowBox);
    folderRow->setContentsMargins(10, 10, 10, 10);
    folderRow->setSpacing(8);
    m_folderIcon = new QLabel;
    folderRow->addWidget(m_folderIcon);
    // The last path component on one line, shortened in the middle so both
    // ends of a long name stay readable.
    m_folderName = new ElidedLabel(QString(), Qt::ElideMiddle);
    m_folderName->setObjectName(QStringLiteral("folderName"));
    folderRow->addWidget(m_folderName, 1);
    auto *choose = new QPushButton(QStringLiteral("Choose..."));
    // The dialog opens at sameFolderTarget, or at an empty start when there is none, and the model
    // changes only when a folder is actually chosen.
    connect(choose, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> folder = chooseFolder(m_model->sameFolderTarget().value_or(QString())))
            m_model->setOutputFolder(*folder);
    });
    folderRow->addWidget(choose);
    folderColumn->addWidget(folderRowBox);
    // The full path is shown beneath the row on at most two lines.
    m_folderPath = new LineClampLabel(QString(), 2);
    m_folderPath->setObjectName(QStringLiteral("folderPath"));
    m_folderPath->setFont(Style::font(Style::TextRole::caption));
    QPalette pathPalette = m_folderPath->palette();
    pathPalette.setColor(QPalette::WindowText, Style::color(Style::ColorRole::tertiary));
    m_folderPath->setPalette(pathPalette);
    folderColumn->addWidget(m_folderPath);
    output->addWidget(m_folderBox);
    // updateState shows this banner only while Save to same folder is on.
    m_overwriteWarning =
        BatchSheetParts::banner(QStringLiteral("exclamationmark.triangle.fill"), orange(),
                                QStringLiteral("Files with the same name will be replaced. This cannot be undone."),
                                nullptr, {6, 10, 8, int(Style::TextRole::caption), int(Style::TextRole::caption)});
    output->addWidget(m_overwriteWarning);
    column->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scroll->setMinimumWidth(260);
    // The options column lies on the control background.
    scroll->viewport()->setBackgroundRole(QPalette::Base);
    scroll->viewport()->setAutoFillBackground(true);
    content->setAutoFillBackground(false);
    return scroll;
}

QWidget *ResizeView::buildImageList()
{
    m_rawExcluded = BatchSheetParts::colouredLabel(QString(), orange(), int(Style::TextRole::caption));
    // Row statuses are looked up in the sheet model by file id, so the list shows whatever the
    // model reports for each file.
    m_rows = new BatchFileListModel([this](const QUuid &id) { return m_model->status(id); }, true, this);
    return BatchSheetParts::fileListPane(QStringLiteral("Images to Resize"), 280, m_rawExcluded, m_rows, &m_list);
}

void ResizeView::rebuildPresets()
{
    // With no preset selected the id is a null QUuid, and then no row matches it.
    const QUuid selectedId = m_model->selectedPreset() ? m_model->selectedPreset()->id : QUuid();
    // The rows are skipped when they already exist for the same selection, so updateState can call
    // this on every change without rebuilding.
    if (m_presets->count() > 0 && selectedId == m_shownPresetId)
        return;
    m_shownPresetId = selectedId;
    // takeAt(0) returns null once the layout is empty, which ends the loop. Deferred deletion
    // keeps a row alive until control returns to the event loop, which matters when the rebuild
    // runs inside that row's click.
    while (QLayoutItem *item = m_presets->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (const ResizePreset &preset : ResizeOptions::offeredPresets()) {
        const bool selected = preset.id == selectedId;
        // The preset is captured by value, so each row's callback keeps its own copy after the
        // loop ends.
        m_presets->addWidget(presetRow(preset, selected, [this, preset] { m_model->choosePreset(preset); }));
    }
}

void ResizeView::showFiles()
{
    // The list shows the run's files while one is in hand, else the selection.
    m_rows->setFiles(m_model->run() ? m_model->run()->files() : m_model->selectedImageFiles());
}

// Progress updates touch only the rows and the footer; everything else waits for the changed
// signal.
void ResizeView::updateRun()
{
    m_rows->follow(m_model->run());
    if (m_model->isProcessing())
        showRunFooter();
}

// This dereferences the run, so both callers use it only while isProcessing is true. It also hides
// the note and the overwrite tag, which apply only while idle.
void ResizeView::showRunFooter()
{
    m_footer->showRun(*m_model->run());
    m_footer->note()->hide();
    m_overwriteTag->hide();
}

// The processed and failed counts are read once, at the moment the view is built. The Show in File
// Manager button appears only when there is a target folder, and it captures that path by value.
QWidget *ResizeView::buildCompletion()
{
    auto *view = new BatchCompletionView(QStringLiteral("Resize Complete"), QStringLiteral("resized"),
                                         m_model->processedCount(), m_model->failedCount());
    if (const std::optional<QString> target = m_model->targetFolder()) {
        view->addCaption(*target);
        auto *show = new QPushButton(QStringLiteral("Show in File Manager"));
        connect(show, &QPushButton::clicked, this, [folder = *target] { showFolderInFileManager(folder); });
        view->addLeadingButton(show);
    }
    connect(view->doneButton(), &QPushButton::clicked, m_model, &ResizeSheetModel::finish);
    return view;
}

void ResizeView::updateState()
{
    const QList<FileItem> files = m_model->selectedImageFiles();
    m_countLine->setText(ResizeOptions::imageCountText(files.size()));
    const bool processing = m_model->isProcessing();
    const bool complete = m_model->isComplete();
    m_stop->setVisible(processing);
    // Close is offered only while the sheet is idle, neither running nor finished.
    m_close->setVisible(!processing && !complete);

    // m_completion being non-null stops a second build. The early return also means the option
    // widgets are no longer refreshed once the completion face is showing.
    if (complete && !m_completion) {
        m_completion = buildCompletion();
        m_faces->addWidget(m_completion);
        m_faces->setCurrentWidget(m_completion);
        return;
    }

    rebuildPresets();
    // Text is set only when it differs, because setText moves the cursor to the end and would
    // disturb the user while typing.
    if (m_sizeField->text() != m_model->maxSize())
        m_sizeField->setText(m_model->maxSize());
    m_qualityText->setText(ResizeOptions::qualityText(m_model->quality()));
    m_sameFolder->setChecked(m_model->useSameFolder());
    m_folderBox->setVisible(!m_model->useSameFolder());
    m_overwriteWarning->setVisible(m_model->useSameFolder());
    const std::optional<QString> &folder = m_model->outputFolder();
    m_folderIcon->setPixmap(
        Style::symbolIcon(folder ? QStringLiteral("folder.fill") : QStringLiteral("folder"),
                          Style::color(folder ? Style::ColorRole::secondary : Style::ColorRole::tertiary))
            .pixmap(16, 16));
    // Only the last path component is shown here, for example "/a/b/Out" becomes "Out"; the full
    // path goes into the label below.
    m_folderName->setText(folder ? QFileInfo(*folder).fileName() : QStringLiteral("No folder selected"));
    QPalette namePalette = m_folderName->palette();
    namePalette.setColor(QPalette::WindowText,
                         Style::color(folder ? Style::ColorRole::primary : Style::ColorRole::secondary));
    m_folderName->setPalette(namePalette);
    m_folderPath->setVisible(folder.has_value());
    m_folderPath->setText(folder.value_or(QString()));

    const int raws = m_model->rawCount();
    // The note appears only when exclusion is on and at least one RAW file is selected; for
    // example, 3 RAW files gives "3 RAW excluded".
    m_rawExcluded->setVisible(m_model->excludeRawFiles() && raws > 0);
    m_rawExcluded->setText(QString::number(raws) + QStringLiteral(" RAW excluded"));

    // The file list is reset before the rows are pointed at the current run, so statuses apply to
    // the right set of files.
    showFiles();
    m_rows->follow(m_model->run());

    QLabel *status = m_footer->statusText();
    if (processing) {
        showRunFooter();
    } else {
        m_footer->showIdle();
        status->setText(m_model->footerText());
        // The overwrite tag needs all three conditions at once: a target folder, a size that
        // parses, and saving into the same folder.
        m_overwriteTag->setVisible(m_model->targetFolder() && m_model->parsedMaxSize() && m_model->useSameFolder());
        QPalette palette = status->palette();
        // The status turns orange when there is no target folder, flagging that Resize cannot go
        // ahead yet.
        palette.setColor(QPalette::WindowText,
                         m_model->targetFolder() ? Style::color(Style::ColorRole::secondary) : orange());
        status->setPalette(palette);
        m_footer->note()->setText(m_model->rawSkipText());
        m_footer->note()->setVisible(!m_model->rawSkipText().isEmpty());
    }
    // The Resize button follows canResize in both the running and the idle branch.
    m_resize->setEnabled(m_model->canResize());
}
