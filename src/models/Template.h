#pragma once

#include "models/MetadataAdjustmentSettings.h"
#include "models/ResizeSettings.h"
#include "models/TemplateVariable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// A reusable recipe applied to copies of photos: an optional renaming pattern,
// folder pattern, resize step and metadata step. A plain value; `id` is fixed
// at creation and identifies the template in the stored list and selections.
struct Template
{
    QUuid id;
    QString name;
    std::optional<QString> renamingPattern; // absent or empty: no renaming
    std::optional<QString> folderPattern;   // absent or empty: no sub-folders
    std::optional<ResizeSettings> resizeSettings;
    std::optional<MetadataAdjustmentSettings> metadataAdjustmentSettings;

    bool operator==(const Template &) const = default;

    // The four steps a template may take; together they make the summary.
    bool renames() const { return renamingPattern && !renamingPattern->isEmpty(); }
    bool organizes() const { return folderPattern && !folderPattern->isEmpty(); }
    bool resizes() const { return resizeSettings && resizeSettings->resizes(); }
    // Enabled metadata settings with a field edit (whatever its value), a time
    // shift (whatever its size) or one of the two date options.
    bool hasMetadataAdjustments() const;
    // Whether applying it would do anything.
    bool doesSomething() const { return renames() || organizes() || resizes() || hasMetadataAdjustments(); }

    // "Rename + Organize + Resize + Adjust Metadata" for the steps taken; "Empty".
    QString summary() const;
    // The variables whose token occurs in the renaming pattern followed by
    // the folder pattern, in their fixed order.
    QList<TemplateVariable> usedVariables() const;

    // Six new built-in templates, each with a new id.
    static QList<Template> defaultTemplates();

    // The stored form: a JSON array of template objects. Absent optional
    // values are left out. Fails (absent) when a value cannot be written as
    // JSON, such as a quality that is not a finite number.
    static std::optional<QByteArray> encodeList(const QList<Template> &templates);
    // Strict: any missing required key, wrong type or unknown enumeration
    // text anywhere rejects the whole list. Unknown keys are ignored; a null
    // counts as absent.
    static std::optional<QList<Template>> decodeList(const QByteArray &json);
};

// Takes all six fields, as equality does.
inline size_t qHash(const Template &value, size_t seed = 0)
{
    const auto optional = [](const auto &field, size_t fieldSeed) { return field ? qHash(*field, fieldSeed) + 1 : 0; };
    return qHashMulti(seed, value.id, value.name, optional(value.renamingPattern, seed),
                      optional(value.folderPattern, seed), optional(value.resizeSettings, seed),
                      optional(value.metadataAdjustmentSettings, seed));
}
