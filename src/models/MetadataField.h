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

// Whether a tag holds a date (its key contains "date" in any case), so its
// editor offers a date picker.
inline bool isDateFieldKey(const QString &key)
{
    return key.contains(QLatin1String("date"), Qt::CaseInsensitive);
}
