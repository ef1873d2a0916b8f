#include "views/ai/TagChip.h"

#include "views/style/ColorStyle.h"
#include "views/style/TextStyle.h"

TagChip::TagChip(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(Style::font(Style::TextRole::caption));
    const QColor blue = Style::color(Style::ColorRole::blue);
    QColor fill = blue;
    fill.setAlphaF(0.15);
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, %5); border-radius: 12px; "
                                 "padding: 4px 10px; }")
                      .arg(blue.name())
                      .arg(fill.red())
                      .arg(fill.green())
                      .arg(fill.blue())
                      .arg(fill.alphaF()));
    // A keyword the model made very long still fits the card: it is cut
    // with an ellipsis and the whole text is in the tooltip.
    setMaximumWidth(360);
    const QString elided = fontMetrics().elidedText(text, Qt::ElideRight, 340);
    if (elided != text) {
        QLabel::setText(elided);
        setToolTip(text);
    }
}
