#pragma once

#include "models/MetadataField.h"

#include <QList>
#include <QUuid>

// A named group of editable metadata fields. The metadata sheets remember
// which groups are expanded by `name`.
struct MetadataFieldCategory
{
    QUuid id;
    QString name;
    QList<MetadataField> fields;

    bool operator==(const MetadataFieldCategory &) const = default;

    // The built-in catalogue: six categories, 27 fields, built once per run
    // (so the ids stay the same for the whole run).
    static const QList<MetadataFieldCategory> &defaultCategories();
};
