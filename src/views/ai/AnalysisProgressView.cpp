/*
 * Shows a fixed-width card for a batch analysis: a progress bar, "n of m", the file being
 * processed and a running error count. At the end it shows either success or "Completed with N
 * errors" with a link to the error list. The batch starts on the first show, and progress reports
 * arrive through `handleProgress`. `refresh` is the one place where the card's state is mapped
 * onto label text and row visibility. A `QFutureWatcher` owned by the host handles the batch's
 * end: it closes the card on cancellation, logs and marks failure on an exception, and always
 * resets the force-override flag.
 */
#include "views/ai/AnalysisProgressView.h"

#include "platform/LogError.h"
#include "utilities/ContinueOn.h"
#include "views/ai/ErrorDetailsView.h"
#include "views/info/SheetParts.h"
#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// This width is used both for the bar and as the maximum width of the processing row, so a long
// file name never makes that row wider than the bar.
constexpr int kBarWidth = 350;

// For example, 1 gives "1 error", while 0 and 3 give "0 errors" and "3 errors".
QString errorCountText(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" error") + (count == 1 ? QString() : QStringLiteral("s"));
}

QLabel *symbolLabel(const QString &symbol, const QColor &tint, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Style::symbolIcon(symbol, tint).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

QLabel *textLabel(const QString &text, Style::TextRole role, bool secondary, QWidget *parent)
{
    QLabel *label = SheetParts::label(text, int(role), secondary, parent);
    // Plain text keeps file names and error counts from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Each child is reparented into one widget, so a whole row can be shown or hidden with a single
// `setVisible` call.
QWidget *row(QWidget *parent, std::initializer_list<QWidget *> children, int spacing = 6)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *child : children) {
        child->setParent(widget);
        layout->addWidget(child);
    }
    return widget;
}

QColor orange()
{
    return QColor(0xff, 0x95, 0x00);
}

} // namespace

// `analysisService` is held by reference, and the finish handler keeps a pointer to it after the
// card may be gone, so the service must outlive the batch.
AnalysisProgressView::AnalysisProgressView(Bindings bindings, QList<FileItem> fileItems, AIAnalysisSettings settings,
                                           AnalysisBatchRunner &analysisService, CompletionHandler onComplete,
                                           QWidget *parent)
    : QFrame(parent), m_bindings(std::move(bindings)), m_fileItems(std::move(fileItems)),
      m_settings(std::move(settings)), m_service(analysisService), m_onComplete(std::move(onComplete))
{
    setObjectName(QStringLiteral("analysisProgressCard"));
    setFixedWidth(450);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // Strong focus lets the card receive the Escape and Return keys handled in `keyPressEvent`.
    setFocusPolicy(Qt::StrongFocus);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(24);
    column->setAlignment(Qt::AlignHCenter);

    auto *header = new QVBoxLayout;
    header->setSpacing(8);
    QLabel *wand = symbolLabel(QStringLiteral("wand.and.stars"), Style::color(Style::ColorRole::blue), 48, this);
    header->addWidget(wand, 0, Qt::AlignHCenter);
    QLabel *title = textLabel(QStringLiteral("Analyzing Images"), Style::TextRole::title2, false, this);
    title->setFont(Style::font(Style::TextRole::title2, QFont::DemiBold));
    header->addWidget(title, 0, Qt::AlignHCenter);
    column->addLayout(header);

    auto *block = new QVBoxLayout;
    block->setSpacing(12);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("analysisProgressBar"));
    // The range 0–1000 gives the bar per-mille steps: `refresh` multiplies the 0–1 fraction by
    // 1000.
    m_bar->setRange(0, 1000);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(kBarWidth);
    block->addWidget(m_bar, 0, Qt::AlignHCenter);
    m_counts = textLabel(QString(), Style::TextRole::headline, true, this);
    m_counts->setObjectName(QStringLiteral("analysisCounts"));
    block->addWidget(m_counts, 0, Qt::AlignHCenter);

    QWidget *spinner = SheetParts::spinner(this);
    spinner->setFixedSize(12, 12);
    m_processingName = textLabel(QString(), Style::TextRole::caption, false, this);
    m_processingName->setObjectName(QStringLiteral("processingName"));
    m_processingRow =
        row(this, {spinner, textLabel(QStringLiteral("Processing:"), Style::TextRole::caption, true, this),
                   m_processingName});
    m_processingRow->setMaximumWidth(kBarWidth);
    block->addWidget(m_processingRow, 0, Qt::AlignHCenter);

    m_errorCount = textLabel(QString(), Style::TextRole::caption, false, this);
    m_errorCount->setObjectName(QStringLiteral("runningErrorCount"));
    m_errorCount->setStyleSheet(QStringLiteral("color: %1;").arg(orange().name()));
    m_errorRow =
        row(this, {symbolLabel(QStringLiteral("exclamationmark.circle.fill"), orange(), 14, this), m_errorCount});
    block->addWidget(m_errorRow, 0, Qt::AlignHCenter);

    QLabel *success = textLabel(QStringLiteral("Analysis complete!"), Style::TextRole::caption, false, this);
    success->setObjectName(QStringLiteral("successText"));
    m_successRow =
        row(this, {symbolLabel(QStringLiteral("checkmark.circle.fill"), QColor(0x34, 0xc7, 0x59), 14, this), success});
    block->addWidget(m_successRow, 0, Qt::AlignHCenter);

    m_failureBlock = new QWidget(this);
    auto *failure = new QVBoxLayout(m_failureBlock);
    failure->setContentsMargins(0, 0, 0, 0);
    failure->setSpacing(8);
    m_failureText = textLabel(QString(), Style::TextRole::caption, false, this);
    m_failureText->setObjectName(QStringLiteral("completedWithErrors"));
    failure->addWidget(
        row(m_failureBlock,
            {symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), orange(), 14, this), m_failureText}),
        0, Qt::AlignHCenter);
    auto *viewErrors = new QPushButton(QStringLiteral("View Errors"), m_failureBlock);
    viewErrors->setObjectName(QStringLiteral("viewErrors"));
    viewErrors->setFlat(true);
    viewErrors->setCursor(Qt::PointingHandCursor);
    viewErrors->setFont(Style::font(Style::TextRole::caption));
    viewErrors->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; }"));
    viewErrors->setAutoDefault(false);
    connect(viewErrors, &QPushButton::clicked, this, &AnalysisProgressView::showErrorDetails);
    failure->addWidget(viewErrors, 0, Qt::AlignHCenter);
    block->addWidget(m_failureBlock, 0, Qt::AlignHCenter);
    column->addLayout(block);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &AnalysisProgressView::cancelAnalysis);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setAutoDefault(false);
    connect(m_done, &QPushButton::clicked, this, [this] {
        if (m_bindings.setPresented)
            m_bindings.setPresented(false);
    });
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_done);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // The total is known before the first report: the photo and RAW files given.
    for (const FileItem &file : std::as_const(m_fileItems)) {
        if (file.fileType == FileType::photo || file.fileType == FileType::raw)
            ++m_totalCount;
    }
    refresh();
}

void AnalysisProgressView::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // The flag ensures that hiding and showing the card again does not start a second batch.
    if (!m_started) {
        m_started = true;
        startAnalysis();
    }
}

void AnalysisProgressView::keyPressEvent(QKeyEvent *event)
{
    // Escape cancels only while the batch runs. Once it is complete, Escape goes to the base
    // class, and Return or Enter press Done instead.
    if (event->key() == Qt::Key_Escape && !m_isComplete) {
        cancelAnalysis();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_isComplete) {
        m_done->click();
        return;
    }
    QFrame::keyPressEvent(event);
}

void AnalysisProgressView::startAnalysis()
{
    AIAnalysisSettings settings = m_settings;
    const bool force = m_bindings.forceOverride && m_bindings.forceOverride();
    // A forced run turns off skipping for this batch only; `m_settings` itself is left unchanged.
    // For example, skip on and force on gives skip off.
    settings.skipExistingAnalysis = m_settings.skipExistingAnalysis && !force;

    // The `QPointer` becomes null when the card is destroyed, so reports that arrive after Cancel
    // has closed it are dropped.
    QPointer<AnalysisProgressView> card(this);
    QFuture<void> batch = m_service.analyzeBatch(
        m_fileItems, settings,
        [card](const AnalysisProgressReport &report) {
            if (card)
                card->handleProgress(report);
        },
        this);

    // The end of the batch is followed by its host, not by the card: the card
    // is gone once Cancel has closed it, and the override flag must still be
    // set back then.
    QObject *owner = m_bindings.owner ? m_bindings.owner : this;
    auto *watcher = new QFutureWatcher<void>(owner);
    AnalysisBatchRunner *service = &m_service;
    // The bindings and service pointer are captured by value, so the handler can still reset the
    // flag after the card is gone.
    Bindings bindings = m_bindings;
    connect(watcher, &QFutureWatcher<void>::finished, owner, [watcher, card, service, bindings] {
        watcher->deleteLater();
        QFuture<void> ended = watcher->future();
        std::exception_ptr error;
        bool cancelled = false;
        try {
            // `waitForFinished` rethrows any exception the batch stored. For a thrown exception,
            // the service decides whether it means cancellation.
            ended.waitForFinished();
            cancelled = ended.isCanceled();
        } catch (...) {
            error = std::current_exception();
            cancelled = service->isCancellation(error);
        }
        // A normal end does nothing here, because completion has already come through
        // `handleProgress`.
        if (cancelled) {
            if (card && bindings.setPresented)
                bindings.setPresented(false);
        } else if (error) {
            // Named after the step that started the batch: this handler is a
            // lambda, whose own name says nothing in the log.
            ::logError(QStringLiteral("Analysis batch failed: ") + FutureFailure::fromException(error).message,
                       LogCategory::Ollama, __FILE__, "startAnalysis()", __LINE__);
            if (card)
                card->finishWithFailure();
        }
        // The force-override flag is reset after every outcome: cancellation, failure or success.
        if (bindings.setForceOverride)
            bindings.setForceOverride(false);
    });
    // The future is set only after the connection is made, so the `finished` signal of a batch
    // that has already ended still reaches the handler.
    watcher->setFuture(batch);
}

// Marks the card complete and redraws it, but does not call `m_onComplete`; only the last progress
// report calls it.
void AnalysisProgressView::finishWithFailure()
{
    m_isComplete = true;
    refresh();
}

// Example: a report of 3 processed out of 12 gives a progress of 0.25, which the bar shows as 250.
// A total of 0 leaves the progress unchanged and, since 0 >= 0, counts as complete.
void AnalysisProgressView::handleProgress(const AnalysisProgressReport &report)
{
    m_processedCount = report.processed;
    m_totalCount = report.total;
    m_currentFile = report.currentName;
    m_errors = report.errors;
    if (report.total >= 1)
        m_progress = double(report.processed) / double(report.total);
    if (report.processed >= report.total) {
        m_isComplete = true;
        // A batch can reach its total before its final report (no unit with a
        // RAW twin); the host hears of the end once.
        if (!m_completionReported) {
            m_completionReported = true;
            refresh();
            if (m_onComplete)
                m_onComplete(m_errors);
            return;
        }
    }
    refresh();
}

void AnalysisProgressView::cancelAnalysis()
{
    // Asks the service to stop, then closes the card at once. The watcher later sees the
    // cancellation and skips `setPresented` if the card no longer exists.
    m_service.cancelAnalysis();
    if (m_bindings.setPresented)
        m_bindings.setPresented(false);
}

void AnalysisProgressView::showErrorDetails()
{
    // While `m_errorDetails` is set, pressing again opens no second dialog. The dialog receives
    // the errors as they stand when it opens.
    if (m_errorDetails)
        return;
    m_errorDetails = new ErrorDetailsView(m_errors, this);
    m_errorDetails->setAttribute(Qt::WA_DeleteOnClose);
    m_errorDetails->open();
}

// Every visible element is derived from the completion flag, the error list and the current file
// name. Example: complete with 2 errors shows "Completed with 2 errors" and View Errors, hides the
// success row and Cancel, and makes Done visible and default.
void AnalysisProgressView::refresh()
{
    m_bar->setValue(int(m_progress * 1000));
    m_counts->setText(QString::number(m_processedCount) + QStringLiteral(" of ") + QString::number(m_totalCount));
    const bool running = !m_isComplete;
    m_processingRow->setVisible(running && !m_currentFile.isEmpty());
    // The name is elided in the middle to 250 pixels, which keeps its start and extension. The
    // tooltip always holds the full name.
    m_processingName->setText(m_processingName->fontMetrics().elidedText(m_currentFile, Qt::ElideMiddle, 250));
    m_processingName->setToolTip(m_currentFile);
    m_errorRow->setVisible(running && !m_errors.isEmpty());
    m_errorCount->setText(errorCountText(m_errors.size()));
    m_successRow->setVisible(m_isComplete && m_errors.isEmpty());
    m_failureBlock->setVisible(m_isComplete && !m_errors.isEmpty());
    m_failureText->setText(QStringLiteral("Completed with ") + errorCountText(m_errors.size()));
    m_cancel->setVisible(running);
    m_done->setVisible(m_isComplete);
    m_done->setDefault(m_isComplete);
}
