/*
 * Works out what a template does from its optional parts: the per-step predicates feed summary,
 * and usedVariables scans both patterns for variable tokens. defaultTemplates builds its recipes
 * afresh on each call, so unlike the static catalogues, every call hands out new ids.
 */
#include "models/Template.h"

#include "utilities/Uuid.h"

#include <QStringList>

bool Template::hasMetadataAdjustments() const
{
    // Settings that are absent or disabled count as no adjustment, even when they still hold
    // edits.
    if (!metadataAdjustmentSettings || !metadataAdjustmentSettings->enabled)
        return false;
    const MetadataAdjustmentSettings &settings = *metadataAdjustmentSettings;
    return !settings.fieldEdits.isEmpty() || settings.adjustTime || settings.setSpecificDateTime ||
           settings.setDateOnly;
}

QString Template::summary() const
{
    QStringList parts;
    if (renames())
        parts.append(QStringLiteral("Rename"));
    if (organizes())
        parts.append(QStringLiteral("Organize"));
    if (resizes())
        parts.append(QStringLiteral("Resize"));
    if (hasMetadataAdjustments())
        parts.append(QStringLiteral("Adjust Metadata"));
    // For example, a template with both patterns reads "Rename + Organize", and one with no steps
    // reads "Empty".
    return parts.isEmpty() ? QStringLiteral("Empty") : parts.join(QStringLiteral(" + "));
}

QList<TemplateVariable> Template::usedVariables() const
{
    // A missing pattern counts as empty text. Each variable is listed at most once, however often
    // its token appears.
    const QString text = renamingPattern.value_or(QString()) + folderPattern.value_or(QString());
    QList<TemplateVariable> used;
    for (TemplateVariable variable : allTemplateVariables()) {
        if (text.contains(templateVariableToken(variable)))
            used.append(variable);
    }
    return used;
}

QList<Template> Template::defaultTemplates()
{
    auto make = [](const char *name, std::optional<QString> renaming, std::optional<QString> folder) {
        // Resize and metadata are left absent, so each default only renames, organizes or both;
        // "Camera Sort", for example, summarises as "Rename + Organize".
        return Template{makeUuid(),  QString::fromLatin1(name), std::move(renaming), std::move(folder), std::nullopt,
                        std::nullopt};
    };
    return {
        make("Date Prefix", QStringLiteral("{YYYY}-{MM}-{DD}_{original}"), std::nullopt),
        make("Organize by Date", std::nullopt, QStringLiteral("{YYYY}/{MM}/{DD}/")),
        make("Organize by Year/Month", std::nullopt, QStringLiteral("{YYYY}/{MM}/")),
        make("Date Rename + Organize", QStringLiteral("{YYYY}{MM}{DD}_{counter}"), QStringLiteral("{YYYY}/{MM}/")),
        make("Camera Sort", QStringLiteral("{camera}_{counter}"), QStringLiteral("{camera}/")),
        make("Full Organization", QStringLiteral("{date}_{counter}"), QStringLiteral("{YYYY}/{MM}/{camera}/")),
    };
}
