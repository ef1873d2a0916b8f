/*
 * Builds a fixed-size dialog that shows each variable category as a card in a scroll area: a title
 * with the category's symbol, then one row per variable with its token, description and example.
 * All text is read from the TemplateVariable model functions while the dialog is built, so its
 * content does not change once shown. Done accepts the dialog.
 */
#include "views/templates/VariableGuideView.h"

#include "models/TemplateVariable.h"
#include "views/templates/TemplateWidgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace TemplateWidgets;

VariableGuideView::VariableGuideView(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Template Variables Guide"));
    setFixedSize(500, 450);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    header->addWidget(label(QStringLiteral("Template Variables Guide"), Style::TextRole::headline));
    header->addStretch();
    auto *done = new QPushButton(QStringLiteral("Done"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(done);
    layout->addLayout(header);
    layout->addWidget(divider());

    auto *scroll = new QScrollArea;
    // widgetResizable makes the content follow the viewport width instead of keeping its own size
    // hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *cards = new QVBoxLayout(content);
    cards->setContentsMargins(16, 16, 16, 16);
    cards->setSpacing(24);
    for (VariableCategory category : allVariableCategories()) {
        QFrame *box = card();
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(12);
        QWidget *title = symbolLabel(variableCategoryIcon(category), variableCategoryRawValue(category),
                                     Style::TextRole::title3, Style::ColorRole::primary);
        // symbolLabel gives its text one font, so the title's labels are restyled here as
        // DemiBold; findChildren also returns the symbol label, which shows only a pixmap, so its
        // new font has no visible effect.
        for (QLabel *text : title->findChildren<QLabel *>())
            text->setFont(Style::font(Style::TextRole::title3, QFont::DemiBold));
        column->addWidget(title);
        for (TemplateVariable variable : variablesOfCategory(category)) {
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 4, 0, 4);
            QLabel *token =
                label(templateVariableToken(variable), monospaced(Style::TextRole::body), Style::ColorRole::primary);
            // The fixed 120-pixel token column starts every description at the same x in every row
            // of every card.
            token->setFixedWidth(120);
            token->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            row->addWidget(token, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(label(templateVariableDescription(variable)));
            texts->addWidget(label(QStringLiteral("Example: ") + templateVariableExample(variable),
                                   Style::TextRole::caption, Style::ColorRole::secondary));
            row->addLayout(texts);
            // The stretch keeps the text column at its natural width on the left.
            row->addStretch();
            column->addLayout(row);
        }
        cards->addWidget(box);
    }
    // The trailing stretch keeps the cards at the top when they are shorter than the viewport.
    cards->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll);
}
