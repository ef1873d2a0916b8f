#include "views/preferences/ShortcutRow.h"

#include "views/style/ColorStyle.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>

// Lays out one shortcut as two plain-text labels in a row with no margins. The key comes first, in
// the system fixed font on a padded, rounded background; the description follows in the secondary
// colour and takes the remaining width.
ShortcutRow::ShortcutRow(const QString &key, const QString &description, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *keyLabel = new QLabel(key, this);
    keyLabel->setObjectName(QStringLiteral("shortcutKey"));
    // With plain text, the key and the description are shown as written and never parsed as rich
    // text.
    keyLabel->setTextFormat(Qt::PlainText);
    keyLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The id selector limits the padding and background to this one label.
    keyLabel->setStyleSheet(QStringLiteral(
        "#shortcutKey { padding: 4px 8px; background: rgba(128, 128, 128, 0.12); border-radius: 6px; }"));
    auto *descriptionLabel = new QLabel(description, this);
    descriptionLabel->setObjectName(QStringLiteral("shortcutDescription"));
    descriptionLabel->setTextFormat(Qt::PlainText);
    QPalette dimmed = descriptionLabel->palette();
    dimmed.setColor(QPalette::WindowText, Style::color(Style::ColorRole::secondary));
    descriptionLabel->setPalette(dimmed);
    layout->addWidget(keyLabel, 0, Qt::AlignVCenter);
    // Stretch 1 gives the description all the spare width, while the key stays at its size hint.
    layout->addWidget(descriptionLabel, 1, Qt::AlignVCenter);
}
