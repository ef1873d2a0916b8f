#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

// How the tags of one exiftool read ("-json -G": "Group:Tag" keys) are shown
// and which of them may be changed. One set of rules for the information
// sheet's all-metadata section and the Edit All Metadata sheet, so both
// group, word and lock a tag the same way.
namespace ExifTagRules {

// The group a key without a usable group part is filed under.
inline const QString otherGroup = QStringLiteral("Other");

struct SplitKey
{
    QString group;
    QString key; // the tag name shown as the label
    // False for a key with no group part, filed under "Other" as read.
    bool hasGroup = true;
    bool operator==(const SplitKey &) const = default;
};

// Splits once at ":": leading colons are passed over, the group runs to the
// next ":", and the label is everything after it (further colons included).
// A key with no ":" after its group text, or nothing after that ":", goes to
// "Other" with the whole key as its label.
SplitKey splitKey(const QString &fullKey);

// The key that is written for an item: group ":" label, or for a key that
// had no group part the label alone (the key as read). A real group named
// "Other" keeps its prefix.
QString fullKey(const SplitKey &split);

// A value as text: texts as they are; numbers in decimal (integers exactly,
// never through a double, without a decimal point); lists element by element
// joined with ", "; anything else its compact JSON text.
QString valueText(const QJsonValue &value);

// The 32 keys that are never offered for editing, in their stored order.
const QStringList &readOnlyFields();
// Listed, or any "File:", "System:" or "Composite:" tag (exact prefixes).
bool isReadOnly(const QString &fullKey);

struct Item
{
    QString key;   // label
    QString value; // value text
    QString fullKey;
};

struct Group
{
    QString group;
    QList<Item> items;
};

// Every tag but "SourceFile", grouped; items sorted by label and groups by
// name, both by code points (case-sensitive, not locale-aware).
QList<Group> groupedMetadata(const QJsonObject &metadata);

// Code-point order of two texts.
bool codePointLess(const QString &a, const QString &b);

} // namespace ExifTagRules
