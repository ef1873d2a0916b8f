/*
 * Tracks whether a fixed sidebar location exists: setUrl dims a missing one with an opacity effect
 * and clears its tool tip, or shows the found path as tool tip.
 */
#include "views/sidebar/QuickAccessRow.h"

#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"

#include <QGraphicsOpacityEffect>

QuickAccessRow::QuickAccessRow(const QString &name, const QString &icon, const std::optional<QString> &url,
                               QWidget *parent)
    : SidebarRow(Style::symbolIcon(icon, Style::color(Style::ColorRole::secondary)), iconFrameWidth, name,
                 Qt::ElideRight, parent),
      m_name(name), m_icon(icon)
{
    setUrl(url);
}

void QuickAccessRow::setUrl(const std::optional<QString> &url)
{
    // The graphicsEffect() check matters for a missing url: the constructor's call compares an
    // empty url with the empty m_url, and without it the dimming would never be applied.
    if (url == m_url && (url || graphicsEffect()))
        return;
    m_url = url;
    if (!url) {
        auto *effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(unavailableOpacity);
        setGraphicsEffect(effect); // replaces (and deletes) any earlier one
        setToolTip(QString());
    } else {
        setGraphicsEffect(nullptr);
        setPathToolTip(*url);
    }
}

qreal QuickAccessRow::opacity() const
{
    const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}
