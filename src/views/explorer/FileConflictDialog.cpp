/*
 * Builds the conflict sheet. It has a header with a warning symbol and a count message, and a
 * scrolling list of at most shownRowLimit conflict rows. An "Apply to all" box appears for two or
 * more conflicts, followed by the Cancel, Keep Both and Replace buttons. Every way of closing runs
 * through answer, which emits resolved once and then closes with Accepted or Rejected. done is
 * overridden so that Escape and the close button also pass through answer as an abort.
 */
#include "views/explorer/FileConflictDialog.h"

#include "views/explorer/ConflictRow.h"
#include "views/style/Labels.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

FileConflictDialog::FileConflictDialog(const QList<ConflictInfo> &conflicts, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("File Conflict"));
    // Window-modal: only the parent window is blocked while the sheet is open.
    setWindowModality(Qt::WindowModal);
    setFixedWidth(dialogWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(0, 16, 0, 8);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 16, 0);
    header->setSpacing(12);
    header->addWidget(
        Style::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 48, Style::warningOrange(), this), 0,
        Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(Style::label(QStringLiteral("File Conflict"),
                                  Style::font(Style::TextRole::title2, QFont::DemiBold),
                                  Style::color(Style::ColorRole::primary), this));
    m_message =
        Style::label(message(conflicts.size()), Style::TextRole::subheadline, Style::ColorRole::secondary, this);
    m_message->setWordWrap(true);
    texts->addWidget(m_message);
    header->addLayout(texts, 1);
    layout->addLayout(header);
    layout->addWidget(Style::divider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("conflictList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(16, 0, 16, 0);
    rows->setSpacing(12);
    // The rows are capped at shownRowLimit. For example, 8 conflicts give 5 rows with 4 dividers
    // between them, then the caption "...and 3 more file(s)".
    const qsizetype shown = qMin<qsizetype>(conflicts.size(), shownRowLimit);
    for (qsizetype i = 0; i < shown; ++i) {
        rows->addWidget(new ConflictRow(conflicts.at(i), list));
        // Dividers go only between rows, never after the last one.
        if (i + 1 < shown)
            rows->addWidget(Style::divider(list));
    }
    if (conflicts.size() > shownRowLimit) {
        QLabel *more =
            Style::label(moreFilesText(conflicts.size()), Style::TextRole::caption, Style::ColorRole::secondary, list);
        more->setObjectName(QStringLiteral("moreFiles"));
        more->setContentsMargins(0, 4, 0, 0);
        rows->addWidget(more);
    }
    // The stretch keeps the rows packed at the top when the scroll area is taller than they are.
    rows->addStretch(1);
    scroll->setWidget(list);
    scroll->setMaximumHeight(maximumListHeight);
    // The area takes its content's height up to the cap. A single row then gets no 300-pixel area,
    // and a long list scrolls instead of growing the dialog.
    scroll->setMinimumHeight(qMin(maximumListHeight, list->sizeHint().height()));
    layout->addWidget(scroll);

    // With one conflict, m_applyToAll stays null, so callers of applyToAllBox must check it before
    // use.
    if (conflicts.size() >= 2) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(16, 0, 16, 0);
        m_applyToAll = new QCheckBox(QStringLiteral("Apply to all %1 files").arg(conflicts.size()), this);
        row->addWidget(m_applyToAll);
        row->addStretch(1);
        layout->addLayout(row);
    }
    layout->addWidget(Style::divider(this));

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 0, 16, 8);
    buttons->setSpacing(12);
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_keepBoth = new QPushButton(QStringLiteral("Keep Both"), this);
    m_replace = new QPushButton(QStringLiteral("Replace"), this);
    // Without auto-default turned off, a focused Cancel or Keep Both would take over Return. With
    // it off, Return always means Replace, the only default button.
    m_cancel->setAutoDefault(false);
    m_keepBoth->setAutoDefault(false);
    m_replace->setDefault(true);
    m_keepBoth->setToolTip(QStringLiteral("Keep Both (Ctrl+K)"));
    for (QPushButton *button : {m_cancel, m_keepBoth, m_replace})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, [this] { answer(ConflictResolution::abort); });
    connect(m_keepBoth, &QPushButton::clicked, this, [this] { answer(ConflictResolution::keepBoth); });
    connect(m_replace, &QPushButton::clicked, this, [this] { answer(ConflictResolution::replace); });
    // Ctrl+K works anywhere in the dialog and gives the same answer as the Keep Both button.
    auto *keepBothKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    connect(keepBothKey, &QShortcut::activated, this, [this] { answer(ConflictResolution::keepBoth); });
    m_replace->setFocus();
}

QString FileConflictDialog::message(qsizetype conflictCount)
{
    if (conflictCount == 1)
        return QStringLiteral("A file with this name already exists at the destination.");
    return QStringLiteral("%1 files already exist at the destination.").arg(conflictCount);
}

QString FileConflictDialog::moreFilesText(qsizetype conflictCount)
{
    if (conflictCount <= shownRowLimit)
        return {};
    return QStringLiteral("...and %1 more file(s)").arg(conflictCount - shownRowLimit);
}

void FileConflictDialog::answer(ConflictResolution resolution)
{
    // The guard keeps resolved to a single emission even when answer is reached twice.
    if (!m_answered) {
        m_answered = true;
        Q_EMIT resolved(resolution);
    }
    // Abort maps to Rejected and every other answer to Accepted. Calling the base done directly
    // skips the override below, so this does not recurse.
    QDialog::done(resolution == ConflictResolution::abort ? Rejected : Accepted);
}

void FileConflictDialog::done(int result)
{
    // Escape and the window's close button reject the dialog: that is "Cancel".
    if (!m_answered) {
        answer(ConflictResolution::abort);
        return;
    }
    QDialog::done(result);
}
