#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// One editable metadata tag: the group-qualified exiftool tag (its identity),
// the label shown with its input and the input's placeholder.
struct MetadataField
{
    QString key;
    QString label;
    QString placeholder;

    bool operator==(const MetadataField &) const = default;

    // {"key":…,"label":…,"placeholder":…}, in that order.
    QByteArray encode() const;
    // All three keys must be there as strings; others are ignored.
    static std::optional<MetadataField> decode(const QByteArray &json);
};

inline size_t qHash(const MetadataField &field, size_t seed = 0)
{
    return qHashMulti(seed, field.key, field.label, field.placeholder);
}

// Whether a tag holds a date (its key contains "date" in any case), so its
// editor offers a date picker.
inline bool isDateFieldKey(const QString &key)
{
    return key.contains(QLatin1String("date"), Qt::CaseInsensitive);
}
