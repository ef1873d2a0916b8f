/*
 * Holds the open groups as a set, and set reports whether the state actually changed.
 */
#include "models/ExpandedGroups.h"

bool ExpandedGroups::set(const QString &group, bool expanded)
{
    if (expanded == m_names.contains(group))
        return false;
    if (expanded)
        m_names.insert(group);
    else
        m_names.remove(group);
    return true;
}
