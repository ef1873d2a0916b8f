/*
 * A modal dialog that previews a template on a list of files, applies it, and then shows a
 * summary. The constructor builds a header, a middle stack and a footer stack, and starts loading
 * previews in the background. setPreviews fills the list and emits previewsReady, which swaps the
 * busy page for the list. Apply creates a TemplateApplyRun whose signals drive the view:
 * statusChanged rebuilds one row, progressChanged calls updateState, and finished calls
 * showCompletion. updateState sets all buttons and labels from two pieces of state: m_run, which
 * stays null until Apply, and m_isComplete, which is set once on completion.
 */
#include "views/templates/ApplyTemplateView.h"

#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "services/OrganizationPreviewLoader.h"
#include "services/TemplateApplyRun.h"
#include "state/AppState.h"
#include "utilities/ContinueOn.h"
#include "views/batch/BatchSheetParts.h"
#include "views/batch/ProgressLine.h"
#include "views/info/LineClampLabel.h"
#include "views/style/SheetInputGuard.h"
#include "views/style/Symbols.h"
#include "views/templates/TemplateWidgets.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace TemplateWidgets;
using State = FileProcessingStatus::State;

namespace {

// Adds one caption label for each capability the template has. For example, a template that
// renames and resizes gives two labels. With `done` set, each label shows a green checkmark and
// past-tense wording; the metadata label keeps the same text in both forms. A trailing stretch
// pushes the labels to the left.
QWidget *capabilityLabels(const Template &value, bool done)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto add = [&](bool holds, const QString &symbolName, const QString &text) {
        if (!holds)
            return;
        if (done)
            layout->addWidget(symbolLabel(QStringLiteral("checkmark"), text, Style::TextRole::caption, green(), 4));
        else
            layout->addWidget(symbolLabel(symbolName, text, Style::TextRole::caption, Style::ColorRole::secondary, 4));
    };
    add(value.renames(), QStringLiteral("pencil"), done ? QStringLiteral("Renamed") : QStringLiteral("Rename"));
    add(value.organizes(), QStringLiteral("folder"),
        done ? QStringLiteral("Organized") : QStringLiteral("Move to folders"));
    add(value.resizes(), QStringLiteral("arrow.down.right.and.arrow.up.left"),
        done ? QStringLiteral("Resized") : QStringLiteral("Resize"));
    add(value.hasMetadataAdjustments(), QStringLiteral("tag"), QStringLiteral("Metadata"));
    layout->addStretch();
    return row;
}

} // namespace

ApplyTemplateView::ApplyTemplateView(AppState &appState, const Template &templateValue, const QString &outputFolder,
                                     const QList<FileItem> &filesToProcess, QWidget *parent)
    : QDialog(parent), m_appState(appState), m_template(templateValue), m_outputFolder(outputFolder),
      m_files(filesToProcess)
{
    setWindowTitle(QStringLiteral("Apply Template"));
    setFixedSize(600, 450);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(divider());
    layout->addWidget(buildMiddle(), 1);
    layout->addWidget(divider());
    layout->addWidget(buildFooter());
    SheetInputGuard::install(this);

    // Ctrl+Return does nothing until the run has completed; it never starts Apply.
    auto *okShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(okShortcut, &QShortcut::activated, this, [this] {
        if (m_isComplete)
            confirm();
    });

    // Called before any previews exist, so Apply starts disabled and the footer reads "0 files
    // will be organized".
    updateState();
    // With no files, no loader is started; the preview list stays empty and Apply stays disabled.
    if (!m_files.isEmpty()) {
        continueOn(OrganizationPreviewLoader::load(m_appState.metadataService(), m_template, m_files, m_outputFolder),
                   this,
                   [this](const QList<TemplateService::OrganizationPreview> &previews) { setPreviews(previews); });
    }
}

ApplyTemplateView::~ApplyTemplateView() = default;

QWidget *ApplyTemplateView::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->addWidget(label(QStringLiteral("Apply Template: ") + m_template.name, Style::TextRole::headline));
    row->addStretch();
    // updateState switches this button's text between Cancel and Stop and hides it once the run is
    // complete.
    m_headerButton = new QPushButton(QStringLiteral("Cancel"));
    connect(m_headerButton, &QPushButton::clicked, this, &ApplyTemplateView::stopOrCancel);
    row->addWidget(m_headerButton);
    return header;
}

// Page 0 of m_middle is the preview page; showCompletion later adds and shows the summary page.
// The inner `body` stack has the busy indicator at index 0 and the list at index 1.
QWidget *ApplyTemplateView::buildMiddle()
{
    m_middle = new QStackedWidget;

    auto *listPage = new QWidget;
    auto *column = new QVBoxLayout(listPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *title = new QHBoxLayout;
    title->setContentsMargins(16, 12, 16, 0);
    title->addWidget(label(QStringLiteral("Preview"), Style::TextRole::headline));
    title->addStretch();
    // Shows only the last component of the output path; the summary page shows the full path.
    title->addWidget(label(QStringLiteral("Output: ") + QFileInfo(m_outputFolder).fileName(), Style::TextRole::caption,
                           Style::ColorRole::secondary));
    column->addLayout(title);

    auto *body = new QStackedWidget;
    auto *generating = new QWidget;
    auto *centre = new QVBoxLayout(generating);
    centre->addStretch();
    auto *busy = new QProgressBar;
    // A range of 0 to 0 makes the progress bar show an indeterminate busy indicator instead of a
    // value.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(120);
    centre->addWidget(busy, 0, Qt::AlignHCenter);
    centre->addWidget(
        label(QStringLiteral("Generating preview..."), Style::TextRole::body, Style::ColorRole::secondary), 0,
        Qt::AlignHCenter);
    centre->addStretch();
    body->addWidget(generating);
    m_list = new QListWidget;
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    body->addWidget(m_list);
    // Switches to the list once, when the previews arrive, and there is no way back to the busy
    // page.
    connect(this, &ApplyTemplateView::previewsReady, body, [body] { body->setCurrentIndex(1); });
    column->addWidget(body, 1);
    m_middle->addWidget(listPage);
    return m_middle;
}

QWidget *ApplyTemplateView::buildFooter()
{
    // Index 0 is the working row, with status texts, progress and Apply; index 1 holds only OK,
    // and showCompletion switches to it.
    m_footer = new QStackedWidget;

    auto *working = new QWidget;
    auto *row = new QHBoxLayout(working);
    row->setContentsMargins(16, 12, 16, 12);
    auto *texts = new QVBoxLayout;
    // Both labels start out empty and are filled by updateState.
    m_footerLine = label(QString(), Style::TextRole::body, Style::ColorRole::secondary);
    texts->addWidget(m_footerLine);
    m_currentFile = label(QString(), Style::TextRole::caption, Style::ColorRole::secondary);
    texts->addWidget(m_currentFile);
    m_capabilities = capabilityLabels(m_template, false);
    texts->addWidget(m_capabilities);
    row->addLayout(texts);
    row->addStretch();
    m_progress = new ProgressLine;
    m_progress->setFixedWidth(100);
    row->addWidget(m_progress);
    row->addSpacing(8);
    m_apply = BatchSheetParts::prominentButton(QStringLiteral("Apply"));
    connect(m_apply, &QPushButton::clicked, this, &ApplyTemplateView::applyTemplate);
    row->addWidget(m_apply);
    m_footer->addWidget(working);

    auto *done = new QWidget;
    auto *doneRow = new QHBoxLayout(done);
    doneRow->setContentsMargins(16, 12, 16, 12);
    doneRow->addStretch();
    QPushButton *ok = BatchSheetParts::prominentButton(QStringLiteral("OK"));
    connect(ok, &QPushButton::clicked, this, &ApplyTemplateView::confirm);
    doneRow->addWidget(ok);
    m_footer->addWidget(done);
    return m_footer;
}

// QString::remove takes out every occurrence of the output path. For example, "/out/Photos" with
// output "/out" gives "/Photos", and a destination equal to the output folder gives an empty
// string, so updateRow shows no folder label.
QString ApplyTemplateView::relativeFolder(const QString &destinationFolder, const QString &outputFolder)
{
    QString relative = destinationFolder;
    return relative.remove(outputFolder);
}

// Rebuilds the list so that item i always corresponds to preview i; updateRow and the id-to-row
// map in applyTemplate depend on this. It then emits previewsReady and calls updateState, which
// enables Apply when at least one preview exists.
void ApplyTemplateView::setPreviews(const QList<TemplateService::OrganizationPreview> &previews)
{
    m_previews = previews;
    m_list->clear();
    for (int i = 0; i < m_previews.size(); ++i) {
        m_list->addItem(new QListWidgetItem);
        updateRow(i);
    }
    Q_EMIT previewsReady();
    updateState();
}

// Builds a new row widget from the preview and the run's current status for that file, and puts it
// on item `index` in place of the previous one. It runs once per row when previews arrive, again
// for every row when Apply starts, and again for one row on each statusChanged signal.
void ApplyTemplateView::updateRow(int index)
{
    const TemplateService::OrganizationPreview &preview = m_previews.at(index);
    // Before Apply there is no run to ask, so every row shows a default-constructed status.
    const FileProcessingStatus status = m_run ? m_run->status(preview.sourceItem.id) : FileProcessingStatus{};
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 2, 8, 2);
    // Status symbols are as tall as a line of caption text.
    const int iconSize = QFontMetrics(Style::font(Style::TextRole::caption)).height();
    QWidget *icon = nullptr;
    switch (status.state) {
    case State::pending: {
        QColor faint = Style::color(Style::ColorRole::secondary);
        // An opaque secondary colour ends up at 0.3 alpha, so pending files show only a faint
        // circle.
        faint.setAlphaF(faint.alphaF() * 0.3);
        icon = symbol(QStringLiteral("circle"), iconSize, faint);
        break;
    }
    case State::processing: {
        auto *spinner = new QProgressBar;
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        // The busy spinner has a fixed 14×14 size, independent of iconSize.
        spinner->setFixedSize(14, 14);
        icon = spinner;
        break;
    }
    case State::completed:
        icon = symbol(QStringLiteral("checkmark.circle.fill"), iconSize, green());
        break;
    case State::skipped:
        icon = symbol(QStringLiteral("arrow.right.circle"), iconSize, orange());
        break;
    case State::failed:
        icon = symbol(QStringLiteral("xmark.circle.fill"), iconSize, red());
        break;
    }
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *name = label(preview.sourceItem.name);
    if (status.state == State::failed) {
        QPalette palette = name->palette();
        palette.setColor(QPalette::WindowText, red());
        name->setPalette(palette);
    }
    texts->addWidget(name);
    // The arrow and the new name appear only when the preview has a new file name for this file.
    if (preview.newFileName) {
        // The arrow in the primary colour, the new name in blue.
        auto *renamed = new QHBoxLayout;
        renamed->setSpacing(4);
        const QFont caption = Style::font(Style::TextRole::caption);
        QLabel *arrow = symbol(QStringLiteral("arrow.right"), QFontMetrics(caption).height(),
                               Style::color(Style::ColorRole::primary));
        arrow->setObjectName(QStringLiteral("newNameArrow"));
        renamed->addWidget(arrow);
        renamed->addWidget(label(*preview.newFileName, caption, Style::ColorRole::blue), 1);
        texts->addLayout(renamed);
    }
    if (status.state == State::failed) {
        QLabel *message = label(status.message, Style::TextRole::caption, Style::ColorRole::primary);
        QPalette palette = message->palette();
        palette.setColor(QPalette::WindowText, red());
        message->setPalette(palette);
        texts->addWidget(message);
    }
    layout->addLayout(texts);
    layout->addStretch();
    // The destination is shown only when it differs from the output folder itself.
    const QString relative = relativeFolder(preview.destinationFolder, m_outputFolder);
    if (!relative.isEmpty())
        layout->addWidget(label(relative, Style::TextRole::caption, Style::ColorRole::secondary));
    QListWidgetItem *item = m_list->item(index);
    // The size hint is set before the widget is attached, so the list reserves the row's height.
    item->setSizeHint(row->sizeHint());
    m_list->setItemWidget(item, row);
}

bool ApplyTemplateView::isApplying() const
{
    return m_run && m_run->isRunning();
}

// Allows only one run per dialog, since m_run is never cleared, and needs at least one preview.
// The id-to-row map is captured by value, so each statusChanged refreshes only the matching row,
// and ids that are not in the map are ignored. When m_prepareRun is set, it receives the run
// before start. Every row is redrawn after start so the statuses come from the run.
void ApplyTemplateView::applyTemplate()
{
    if (m_run || m_previews.isEmpty())
        return;
    m_run = new TemplateApplyRun(m_previews, m_template, m_appState.exifToolService(), this);
    QHash<QUuid, int> rows;
    for (int i = 0; i < m_previews.size(); ++i)
        rows.insert(m_previews.at(i).sourceItem.id, i);
    connect(m_run, &TemplateApplyRun::statusChanged, this, [this, rows](const QUuid &id) {
        const auto found = rows.constFind(id);
        if (found != rows.constEnd())
            updateRow(*found);
    });
    connect(m_run, &TemplateApplyRun::progressChanged, this, &ApplyTemplateView::updateState);
    connect(m_run, &TemplateApplyRun::finished, this, &ApplyTemplateView::showCompletion);
    if (m_prepareRun)
        m_prepareRun(*m_run);
    m_run->start();
    for (int i = 0; i < m_previews.size(); ++i)
        updateRow(i);
}

// During a run, Stop asks the run to stop and leaves the dialog open; completion still arrives
// later through finished. Otherwise the base QDialog::reject is called directly, because calling
// the override would loop back into this method.
void ApplyTemplateView::stopOrCancel()
{
    if (isApplying()) {
        m_run->stop();
        return;
    }
    QDialog::reject();
}

// After completion, Escape or closing the window acts like OK, so the refresh notification is
// still posted.
void ApplyTemplateView::reject()
{
    if (m_isComplete) {
        confirm();
        return;
    }
    stopOrCancel();
}

// Posts the refresh for file explorers, closes the dialog as accepted and clears the app's active
// modal, in that order.
void ApplyTemplateView::confirm()
{
    NotificationHub::instance().post(NotificationNames::refreshFileExplorers);
    accept();
    m_appState.modalState().setActiveModal(std::nullopt);
}

// Counts failed files as handled. For example, 3 processed and 1 failed out of 10 previews reads
// "Processing: 4/10".
QString ApplyTemplateView::footerText() const
{
    if (isApplying())
        return QStringLiteral("Processing: ") + QString::number(m_run->processedCount() + m_run->failedCount()) + u'/' +
               QString::number(m_previews.size());
    return QString::number(m_previews.size()) + QStringLiteral(" files will be organized");
}

QString ApplyTemplateView::completionTitle() const
{
    return m_run && m_run->failedCount() > 0 ? QStringLiteral("Template Applied with Errors")
                                             : QStringLiteral("Template Applied Successfully!");
}

QString ApplyTemplateView::completionCounts() const
{
    const int processed = m_run ? m_run->processedCount() : 0;
    const int failed = m_run ? m_run->failedCount() : 0;
    QString text = QString::number(processed) + QStringLiteral(" files processed");
    if (failed > 0)
        text += QStringLiteral("   ") + QString::number(failed) + QStringLiteral(" failed");
    return text;
}

// Derives the whole visible state from isApplying, m_run and m_isComplete, so it is safe to call
// at any time. m_run is always non-null whenever `applying` is true, because isApplying checks it.
// Once a run exists, Apply stays disabled, even after the run has finished.
void ApplyTemplateView::updateState()
{
    const bool applying = isApplying();
    m_headerButton->setText(applying ? QStringLiteral("Stop") : QStringLiteral("Cancel"));
    m_headerButton->setVisible(!m_isComplete);
    m_footerLine->setText(footerText());
    m_currentFile->setText(applying && m_run ? m_run->currentFile() : QString());
    m_currentFile->setVisible(applying && !m_run->currentFile().isEmpty());
    m_capabilities->setVisible(!applying);
    m_progress->setVisible(applying);
    if (applying) {
        // The maximum is the preview count and the value counts processed and failed files,
        // matching the footer text.
        m_progress->setRange(0, int(m_previews.size()));
        m_progress->setValue(m_run->processedCount() + m_run->failedCount());
    }
    // After Stop the run still finishes its file: no second run meanwhile.
    m_apply->setEnabled(!m_run && !m_previews.isEmpty());
}

// Sets m_isComplete first so that the final updateState hides the header button. The icon is a
// green check when nothing failed (including 0 processed, 0 failed), an orange exclamation mark
// when there are both successes and failures, and a red cross when files failed and none
// succeeded. For example, 0 processed and 3 failed shows the red cross.
void ApplyTemplateView::showCompletion()
{
    m_isComplete = true;
    const int processed = m_run->processedCount();
    const int failed = m_run->failedCount();

    m_completion = new QWidget;
    auto *column = new QVBoxLayout(m_completion);
    column->setSpacing(20);
    column->addStretch();
    QString symbolName = QStringLiteral("checkmark.circle.fill");
    QColor colour = green();
    if (failed > 0 && processed > 0) {
        symbolName = QStringLiteral("exclamationmark.circle.fill");
        colour = orange();
    } else if (failed > 0) {
        symbolName = QStringLiteral("xmark.circle.fill");
        colour = red();
    }
    column->addWidget(symbol(symbolName, 64, colour), 0, Qt::AlignHCenter);
    column->addWidget(
        label(completionTitle(), Style::font(Style::TextRole::title2, QFont::DemiBold), Style::ColorRole::primary), 0,
        Qt::AlignHCenter);
    auto *counts = new QHBoxLayout;
    counts->setSpacing(16);
    counts->addStretch();
    counts->addWidget(label(QString::number(processed) + QStringLiteral(" files processed"), Style::TextRole::body,
                            Style::ColorRole::secondary));
    if (failed > 0) {
        QLabel *failedLabel = label(QString::number(failed) + QStringLiteral(" failed"));
        QPalette palette = failedLabel->palette();
        palette.setColor(QPalette::WindowText, red());
        failedLabel->setPalette(palette);
        counts->addWidget(failedLabel);
    }
    counts->addStretch();
    column->addLayout(counts);
    auto *done = new QHBoxLayout;
    done->addStretch();
    done->addWidget(capabilityLabels(m_template, true));
    done->addStretch();
    column->addLayout(done);
    auto *output = new LineClampLabel(QStringLiteral("Output: ") + m_outputFolder, 2);
    output->setObjectName(QStringLiteral("outputPath"));
    output->setFont(Style::font(Style::TextRole::caption));
    QPalette outputPalette = output->palette();
    outputPalette.setColor(QPalette::WindowText, Style::color(Style::ColorRole::secondary));
    output->setPalette(outputPalette);
    output->setAlignment(Qt::AlignHCenter);
    column->addWidget(output);
    column->addStretch();
    // The summary page is added to the middle stack and shown there, and the footer switches to
    // the OK page.
    m_middle->addWidget(m_completion);
    m_middle->setCurrentWidget(m_completion);
    m_footer->setCurrentIndex(1);
    updateState();
}
