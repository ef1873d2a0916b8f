/*
 * Holds the fixed metadata of each template variable and category, and converts between enum
 * values and their texts. A private table, indexed by the enum's integer value, gives each
 * variable its raw text, category, description and example; the public getters read that row. The
 * reverse lookups scan allTemplateVariables() or allVariableCategories() and compare texts.
 * Category names and icons come from switches, and variablesOfCategory filters the fixed variable
 * order.
 */
#include "models/TemplateVariable.h"

namespace {

struct VariableInfo
{
    const char *rawValue;
    VariableCategory category;
    const char *description;
    const char *example;
};

const VariableInfo &info(TemplateVariable variable)
{
    // Rows must stay in the enum's declaration order, with row 0 for year and row 11 for
    // focalLength, because the lookup below casts the enumerator straight to an index.
    static const VariableInfo table[] = {
        {"YYYY", VariableCategory::date, "4-digit year (e.g., 2024)", "2024"},
        {"MM", VariableCategory::date, "2-digit month (01-12)", "12"},
        {"DD", VariableCategory::date, "2-digit day (01-31)", "28"},
        {"date", VariableCategory::date, "Full date (YYYY-MM-DD)", "2024-12-28"},
        {"timestamp", VariableCategory::date, "Unix timestamp", "1703779200"},
        {"original", VariableCategory::file, "Original filename without extension", "IMG_1234"},
        {"counter", VariableCategory::file, "Sequential counter (001, 002, ...)", "001"},
        {"extension", VariableCategory::file, "File extension", "jpg"},
        {"camera", VariableCategory::exif, "Camera model from EXIF", "Sony_A7IV"},
        {"iso", VariableCategory::exif, "ISO value from EXIF", "800"},
        {"aperture", VariableCategory::exif, "Aperture value (f/2.8)", "f2.8"},
        {"focal_length", VariableCategory::exif, "Focal length in mm", "50mm"},
    };
    return table[static_cast<int>(variable)];
}

} // namespace

const QList<TemplateVariable> &allTemplateVariables()
{
    // This function-local static is built on the first call and shared afterwards. Its order sets
    // the order of every list built from it, such as the result of variablesOfCategory.
    static const QList<TemplateVariable> all{
        TemplateVariable::year,    TemplateVariable::month,     TemplateVariable::day,
        TemplateVariable::date,    TemplateVariable::timestamp, TemplateVariable::original,
        TemplateVariable::counter, TemplateVariable::extension, TemplateVariable::camera,
        TemplateVariable::iso,     TemplateVariable::aperture,  TemplateVariable::focalLength};
    return all;
}

QString templateVariableRawValue(TemplateVariable variable)
{
    return QString::fromLatin1(info(variable).rawValue);
}

std::optional<TemplateVariable> templateVariableFromRawValue(const QString &rawValue)
{
    // The comparison is exact and case-sensitive, so "yyyy" or "{YYYY}" finds nothing and yields
    // nullopt. Callers pass only the text between the braces.
    for (TemplateVariable variable : allTemplateVariables()) {
        if (templateVariableRawValue(variable) == rawValue)
            return variable;
    }
    return std::nullopt;
}

QString templateVariableToken(TemplateVariable variable)
{
    // For example, counter gives "{counter}".
    return u'{' + templateVariableRawValue(variable) + u'}';
}

QString templateVariableDescription(TemplateVariable variable)
{
    return QString::fromLatin1(info(variable).description);
}

QString templateVariableExample(TemplateVariable variable)
{
    return QString::fromLatin1(info(variable).example);
}

VariableCategory templateVariableCategory(TemplateVariable variable)
{
    return info(variable).category;
}

const QList<VariableCategory> &allVariableCategories()
{
    static const QList<VariableCategory> all{VariableCategory::date, VariableCategory::file, VariableCategory::exif};
    return all;
}

QString variableCategoryRawValue(VariableCategory category)
{
    switch (category) {
    case VariableCategory::date:
        return QStringLiteral("Date");
    case VariableCategory::file:
        return QStringLiteral("File");
    case VariableCategory::exif:
        return QStringLiteral("EXIF");
    }
    // Reached only for a value outside the three enumerators. The empty string it returns matches
    // no category name in variableCategoryFromRawValue.
    return {};
}

std::optional<VariableCategory> variableCategoryFromRawValue(const QString &rawValue)
{
    for (VariableCategory category : allVariableCategories()) {
        if (variableCategoryRawValue(category) == rawValue)
            return category;
    }
    return std::nullopt;
}

QString variableCategoryIcon(VariableCategory category)
{
    switch (category) {
    case VariableCategory::date:
        return QStringLiteral("calendar");
    case VariableCategory::file:
        return QStringLiteral("doc");
    case VariableCategory::exif:
        return QStringLiteral("camera");
    }
    return {};
}

QList<TemplateVariable> variablesOfCategory(VariableCategory category)
{
    QList<TemplateVariable> variables;
    for (TemplateVariable variable : allTemplateVariables()) {
        // Makes one linear pass over all twelve variables per call. For date it keeps year, month,
        // day, date and timestamp in that order.
        if (templateVariableCategory(variable) == category)
            variables.append(variable);
    }
    return variables;
}
