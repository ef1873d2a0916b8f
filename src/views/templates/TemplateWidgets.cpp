#include "views/templates/TemplateWidgets.h"

#include "views/style/Symbols.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace TemplateWidgets {

QLabel *label(const QString &text, const QFont &font, Style::ColorRole color, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    result->setTextFormat(Qt::PlainText);
    result->setFont(font);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, Style::color(color));
    result->setPalette(palette);
    return result;
}

QLabel *label(const QString &text, Style::TextRole role, Style::ColorRole color, QWidget *parent)
{
    return label(text, Style::font(role), color, parent);
}

QLabel *symbol(const QString &name, int size, const QColor &color, QWidget *parent)
{
    auto *result = new QLabel(parent);
    // Always the bundled drawing: status icons must keep their colours under any icon theme.
    result->setPixmap(Style::bundledSymbolIcon(name, color).pixmap(size, size));
    result->setFixedSize(size, size);
    return result;
}

QWidget *symbolLabel(const QString &symbolName, const QString &text, Style::TextRole role, const QColor &color,
                     int spacing, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    const QFont font = Style::font(role);
    const int size = QFontMetrics(font).height();
    layout->addWidget(symbol(symbolName, size, color));
    auto *textLabel = new QLabel(text);
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setFont(font);
    QPalette palette = textLabel->palette();
    palette.setColor(QPalette::WindowText, color);
    textLabel->setPalette(palette);
    layout->addWidget(textLabel);
    return row;
}

QWidget *symbolLabel(const QString &symbolName, const QString &text, Style::TextRole role, Style::ColorRole color,
                     int spacing, QWidget *parent)
{
    return symbolLabel(symbolName, text, role, Style::color(color), spacing, parent);
}

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("templateCard"));
    frame->setAutoFillBackground(false);
    frame->setStyleSheet(QStringLiteral("#templateCard { background: palette(base); border-radius: 8px; }"));
    return frame;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, Style::color(Style::ColorRole::separator));
    line->setPalette(palette);
    return line;
}

QFont monospaced(Style::TextRole role)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(Style::font(role).pointSizeF());
    return font;
}

QColor green()
{
    return QColor(0x34, 0xc7, 0x59);
}

QColor orange()
{
    return QColor(0xff, 0x95, 0x00);
}

QColor red()
{
    return QColor(0xff, 0x3b, 0x30);
}

} // namespace TemplateWidgets
