/*
 * Builds the batch sheets' bottom bar and refreshes it from a running batch. The constructor keeps
 * pointers to the status row and column, so a sheet can add tags and extra note lines after
 * construction. showRun and showIdle switch the current-file label and the progress bar on and
 * off.
 */
#include "views/batch/BatchFooter.h"

#include "services/FileBatchRun.h"

#include "views/batch/BatchSheetParts.h"
#include "views/batch/ProgressLine.h"
#include "views/style/TextStyle.h"
#include "views/templates/TemplateWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using TemplateWidgets::label;

BatchFooter::BatchFooter(const QString &actionText, QWidget *parent) : QWidget(parent)
{
    auto *bottom = new QHBoxLayout(this);
    bottom->setContentsMargins(20, 20, 20, 20);
    bottom->setSpacing(16);
    auto *status = new QVBoxLayout;
    status->setSpacing(4);
    m_statusText = label(QString(), Style::TextRole::subheadline, Style::ColorRole::secondary);
    m_currentFile = label(QString(), Style::TextRole::caption, Style::ColorRole::tertiary);
    m_note = label(QString(), Style::TextRole::caption, Style::ColorRole::secondary);
    m_statusRow = new QHBoxLayout;
    m_statusRow->setSpacing(4);
    m_statusRow->addWidget(m_statusText);
    // This stretch is the row's last item, and addStatusTag inserts in front of it.
    m_statusRow->addStretch();
    status->addLayout(m_statusRow);
    status->addWidget(m_currentFile);
    status->addWidget(m_note);
    m_statusColumn = status;
    bottom->addLayout(status);
    bottom->addStretch();
    m_progress = new ProgressLine;
    m_progress->setFixedWidth(120);
    bottom->addWidget(m_progress);
    m_action = BatchSheetParts::prominentButton(actionText);
    bottom->addWidget(m_action);
}

void BatchFooter::addNoteLines(QWidget *lines)
{
    m_statusColumn->addWidget(lines);
}

void BatchFooter::addStatusTag(QLabel *tag)
{
    // Inserting before the last item, the stretch, puts each tag right after the status text and
    // earlier tags, with the stretch staying last.
    m_statusRow->insertWidget(m_statusRow->count() - 1, tag);
}

void BatchFooter::showRun(const FileBatchRun &run)
{
    // Failed files count as done. The line names the file in hand as done + 1, so 3 processed and
    // 1 failed of 10 reads "Processing 5 of 10...".
    const int done = run.processedCount() + run.failedCount();
    const int total = int(run.files().size());
    const QString currentFile = run.currentFile();
    m_statusText->setText(QStringLiteral("Processing %1 of %2...").arg(done + 1).arg(total));
    m_currentFile->setText(currentFile);
    m_currentFile->setVisible(!currentFile.isEmpty());
    // A maximum of at least 1 keeps the bar from an empty 0–0 range when the run has no files.
    m_progress->setRange(0, std::max(total, 1));
    m_progress->setValue(done);
    m_progress->show();
}

void BatchFooter::showIdle()
{
    m_currentFile->hide();
    m_progress->hide();
}
