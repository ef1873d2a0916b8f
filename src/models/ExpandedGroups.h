#pragma once

#include <QSet>
#include <QString>

// The names of the collapsible groups a sheet shows open.
class ExpandedGroups
{
public:
    const QSet<QString> &names() const { return m_names; }
    bool contains(const QString &group) const { return m_names.contains(group); }
    // Opens or closes `group`; false when it already was so.
    bool set(const QString &group, bool expanded);

private:
    QSet<QString> m_names;
};
