/*
 * Builds the completion face of a batch sheet as one vertical column: the outcome symbol and a
 * block of texts centred between two stretches, then a divider and the button row. The text block
 * and the button row are kept as members, so captions and leading buttons added after construction
 * land in fixed places.
 */
#include "views/batch/BatchCompletionView.h"

#include "views/batch/BatchSheetParts.h"
#include "views/style/TextStyle.h"
#include "views/templates/TemplateWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace TemplateWidgets;

BatchCompletionView::BatchCompletionView(const QString &successTitle, const QString &doneWord, int done, int failed,
                                         QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    // This stretch and the one after the texts share the free height, which keeps the symbol,
    // title and counts vertically centred above the divider.
    column->addStretch();
    column->addWidget(BatchSheetParts::outcomeSymbol(done, failed), 0, Qt::AlignHCenter);
    m_texts = new QVBoxLayout;
    m_texts->setSpacing(8);
    m_texts->addWidget(label(failed > 0 ? QStringLiteral("Completed with Errors") : successTitle,
                             Style::font(Style::TextRole::title2, QFont::DemiBold), Style::ColorRole::primary),
                       0, Qt::AlignHCenter);
    // Stretches at both ends centre the counts; with done 12 it reads "12 <doneWord>", and "3
    // failed" follows only when failed is above zero.
    auto *counts = new QHBoxLayout;
    counts->setSpacing(16);
    counts->addStretch();
    counts->addWidget(symbolLabel(QStringLiteral("checkmark"), QString::number(done) + u' ' + doneWord,
                                  Style::TextRole::subheadline, Style::ColorRole::secondary));
    if (failed > 0)
        counts->addWidget(symbolLabel(QStringLiteral("xmark"), QString::number(failed) + QStringLiteral(" failed"),
                                      Style::TextRole::subheadline, red()));
    counts->addStretch();
    m_texts->addLayout(counts);
    column->addLayout(m_texts);
    column->addStretch();
    column->addWidget(divider());
    m_buttons = new QHBoxLayout;
    m_buttons->setContentsMargins(20, 20, 20, 20);
    m_buttons->addStretch();
    m_done = BatchSheetParts::prominentButton(QStringLiteral("Done"));
    m_done->setToolTip(QStringLiteral("Ctrl+Return"));
    m_buttons->addWidget(m_done);
    column->addLayout(m_buttons);
}

void BatchCompletionView::addCaption(const QString &text)
{
    QLabel *caption = label(text, Style::TextRole::caption, Style::ColorRole::tertiary);
    caption->setAlignment(Qt::AlignHCenter);
    caption->setWordWrap(true);
    m_texts->addWidget(caption);
}

// The row starts as a stretch and then Done, so count() − 2 is 0 for the first leading button and
// 1 for the second, which keeps leading buttons in the order they are added.
void BatchCompletionView::addLeadingButton(QPushButton *button)
{
    // Before the stretch that pushes Done to the right.
    m_buttons->insertWidget(m_buttons->count() - 2, button);
}
