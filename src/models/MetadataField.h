#pragma once

#include <QList>
#include <QString>

// One editable metadata tag: the group-qualified exiftool tag (its identity),
// the label shown with its input and the input's placeholder.
struct MetadataField
{
    QString key;
    QString label;
    QString placeholder;

    bool operator==(const MetadataField &) const = default;
};
