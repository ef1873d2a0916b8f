#pragma once

#include "models/Template.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// What the template editor holds while the user edits one template, and the
// conversions between it and a Template in both directions. A plain value.
struct TemplateEditorState
{
    enum class PatternField
    {
        renaming,
        folder
    };

    QString name;
    QString renamingPattern;
    QString folderPattern;
    PatternField activePatternField = PatternField::renaming;

    bool resizeEnabled = false;
    QString resizeMaxWidth;
    QString resizeMaxHeight;
    double resizeQuality = 0.85;
    ImageFormat resizeFormat = ImageFormat::original;
    bool excludeRawFiles = true;

    bool metadataEnabled = false;
    QMap<QString, QString> metadataFieldEdits;
    QSet<QString> metadataExpandedCategories;
    bool metadataAdjustTime = false;
    qint64 metadataHours = 0;
    qint64 metadataMinutes = 0;
    qint64 metadataSeconds = 0;
    TimeAdjustmentDirection metadataDirection = TimeAdjustmentDirection::add;
    bool metadataSetSpecific = false;
    QDateTime metadataSpecificDateTime = QDateTime::currentDateTime();
    bool metadataSetDateOnly = false;
    QDateTime metadataSpecificDate = QDateTime::currentDateTime();

    // Copies the template in; parts the template lacks keep their values.
    void load(const Template &source);
    // The edited template under `id`.
    Template save(const QUuid &id) const;

    // An empty name, or nothing the template would do, or a size below 1.
    bool isSaveDisabled() const;
    // A size text that reads as a whole number below 1 (0, -5): refused, the
    // field is marked and saving is off. Text that does not read as a whole
    // number ("1920px") and numbers beyond the pixel range mean no limit.
    static bool isInvalidSize(const QString &text);
    // An optional sign and decimal digits that fit 64 bits; else absent.
    static std::optional<qint64> parseSize(const QString &text);

    // Appends the variable's token to the active pattern.
    void insertVariable(TemplateVariable variable);
    // Fills the size fields from a preset (empty where it has no size).
    void applyResizePreset(std::optional<int> width, std::optional<int> height);
    // Direction from the sign, the amounts as absolute values.
    void applyTimePreset(int hours, int minutes, int seconds);
    // Turning one date option on turns the other two off.
    void setAdjustTime(bool on);
    void setSetDateOnly(bool on);
    void setSetSpecific(bool on);
    // The fields of a category whose text is not empty.
    int filledFieldCount(const QList<QString> &keys) const;
};
