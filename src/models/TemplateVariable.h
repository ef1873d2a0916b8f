#pragma once

#include <QList>
#include <QString>

#include <optional>

// The variables of renaming and folder patterns, written between braces
// ("{YYYY}"); case-sensitive. allTemplateVariables() gives them in their fixed
// order, which is also the order of every list of them.
enum class TemplateVariable
{
    year,
    month,
    day,
    date,
    timestamp,
    original,
    counter,
    extension,
    camera,
    iso,
    aperture,
    focalLength
};

enum class VariableCategory
{
    date,
    file,
    exif
};

const QList<TemplateVariable> &allTemplateVariables();
// The text between the braces: "YYYY", ..., "focal_length".
QString templateVariableRawValue(TemplateVariable variable);
std::optional<TemplateVariable> templateVariableFromRawValue(const QString &rawValue);
// "{" + raw value + "}".
QString templateVariableToken(TemplateVariable variable);
QString templateVariableDescription(TemplateVariable variable);
QString templateVariableExample(TemplateVariable variable);
VariableCategory templateVariableCategory(TemplateVariable variable);

const QList<VariableCategory> &allVariableCategories();
// "Date", "File", "EXIF".
QString variableCategoryRawValue(VariableCategory category);
std::optional<VariableCategory> variableCategoryFromRawValue(const QString &rawValue);
// The symbol shown with the category: "calendar", "doc", "camera".
QString variableCategoryIcon(VariableCategory category);
// The category's variables in their fixed order.
QList<TemplateVariable> variablesOfCategory(VariableCategory category);
