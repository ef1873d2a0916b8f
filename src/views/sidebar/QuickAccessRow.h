#pragma once

#include "views/sidebar/SidebarRow.h"

#include <optional>

// A fixed location of the sidebar (Home, Desktop...): its symbol in the
// secondary colour in a 20-pixel frame, then its name. A location that could
// not be found is drawn at half opacity.
class QuickAccessRow : public SidebarRow
{
    Q_OBJECT
public:
    QuickAccessRow(const QString &name, const QString &icon, const std::optional<QString> &url,
                   QWidget *parent = nullptr);

    QString name() const { return m_name; }
    QString icon() const { return m_icon; }
    std::optional<QString> url() const { return m_url; }
    // The location as looked up now; a missing one is dimmed.
    void setUrl(const std::optional<QString> &url);
    qreal opacity() const;

    static constexpr int iconFrameWidth = 20;
    // Opacity of a location that is missing: still readable, clearly inactive.
    static constexpr qreal unavailableOpacity = 0.5;

private:
    QString m_name;
    QString m_icon;
    std::optional<QString> m_url;
};
