/*
 * Moves a template into the editor's fields and back. load turns optional values into text and
 * flags, and save turns them back, dropping empty patterns, unreadable or non-positive sizes, and
 * metadata settings that would do nothing. parseSize is the one size rule behind both save and
 * isSaveDisabled, so a size that blocks saving is also one that save would drop. The three date
 * setters keep those options mutually exclusive whenever they are used to change them.
 */
#include "models/TemplateEditorState.h"

#include <cstdlib>
#include <limits>

void TemplateEditorState::load(const Template &source)
{
    name = source.name;
    renamingPattern = source.renamingPattern.value_or(QString());
    folderPattern = source.folderPattern.value_or(QString());
    if (const std::optional<ResizeSettings> &resize = source.resizeSettings) {
        resizeEnabled = resize->enabled;
        // Sizes become decimal text (1920 becomes "1920"); an absent size becomes an empty field.
        resizeMaxWidth = resize->maxWidth ? QString::number(*resize->maxWidth) : QString();
        resizeMaxHeight = resize->maxHeight ? QString::number(*resize->maxHeight) : QString();
        resizeQuality = resize->quality;
        resizeFormat = resize->format;
        excludeRawFiles = resize->excludeRawFiles;
    }
    if (const std::optional<MetadataAdjustmentSettings> &metadata = source.metadataAdjustmentSettings) {
        metadataEnabled = metadata->enabled;
        metadataFieldEdits = metadata->fieldEdits;
        metadataAdjustTime = metadata->adjustTime;
        metadataHours = metadata->timeAdjustmentHours;
        metadataMinutes = metadata->timeAdjustmentMinutes;
        metadataSeconds = metadata->timeAdjustmentSeconds;
        metadataDirection = metadata->timeAdjustmentDirection;
        metadataSetSpecific = metadata->setSpecificDateTime;
        // An invalid date in the template leaves the editor's current value, which starts as now,
        // so the pickers always hold a valid date.
        if (metadata->specificDateTime.isValid())
            metadataSpecificDateTime = metadata->specificDateTime;
        metadataSetDateOnly = metadata->setDateOnly;
        if (metadata->specificDate.isValid())
            metadataSpecificDate = metadata->specificDate;
    }
}

std::optional<qint64> TemplateEditorState::parseSize(const QString &text)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text.at(0) == u'+' || text.at(0) == u'-'))
        start = 1;
    // Empty text or a lone sign has no digits: "+" gives start 1, which is not below its size of
    // 1, so the result is absent.
    if (start >= text.size())
        return std::nullopt;
    // Only ASCII digits may follow the sign, so "1920px", " 800" and "1e3" are refused before any
    // conversion.
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // The conversion fails when the digits overflow 64 bits, as "99999999999999999999" does, and
    // that also gives absent.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool TemplateEditorState::isInvalidSize(const QString &text)
{
    const std::optional<qint64> value = parseSize(text);
    // Absent text is never invalid; only a parsed value of 0 or less is.
    return value && *value < 1;
}

Template TemplateEditorState::save(const QUuid &id) const
{
    Template result;
    result.id = id;
    result.name = name;
    if (!renamingPattern.isEmpty())
        result.renamingPattern = renamingPattern;
    if (!folderPattern.isEmpty())
        result.folderPattern = folderPattern;
    if (resizeEnabled) {
        ResizeSettings resize;
        resize.enabled = true;
        auto size = [](const QString &text) -> std::optional<qint64> {
            const std::optional<qint64> value = parseSize(text);
            // The rule matches isInvalidSize, so "0", "-5" and "abc" are all saved as no limit.
            if (!value || *value < 1)
                return std::nullopt;
            return value;
        };
        resize.maxWidth = size(resizeMaxWidth);
        resize.maxHeight = size(resizeMaxHeight);
        resize.quality = resizeQuality;
        resize.format = resizeFormat;
        resize.excludeRawFiles = excludeRawFiles;
        result.resizeSettings = resize;
    }
    const QMap<QString, QString> edits = nonEmptyFieldEdits(metadataFieldEdits);
    // Metadata settings are written only when enabled and something would change; otherwise the
    // saved template has none.
    if (metadataEnabled && (!edits.isEmpty() || metadataAdjustTime || metadataSetSpecific || metadataSetDateOnly)) {
        MetadataAdjustmentSettings metadata;
        metadata.enabled = true;
        metadata.fieldEdits = edits;
        metadata.adjustTime = metadataAdjustTime;
        metadata.timeAdjustmentHours = metadataHours;
        metadata.timeAdjustmentMinutes = metadataMinutes;
        metadata.timeAdjustmentSeconds = metadataSeconds;
        metadata.timeAdjustmentDirection = metadataDirection;
        metadata.setSpecificDateTime = metadataSetSpecific;
        // A date is stored only when its option is on; otherwise the settings keep their default
        // date.
        if (metadataSetSpecific)
            metadata.specificDateTime = metadataSpecificDateTime;
        metadata.setDateOnly = metadataSetDateOnly;
        if (metadataSetDateOnly)
            metadata.specificDate = metadataSpecificDate;
        result.metadataAdjustmentSettings = metadata;
    }
    return result;
}

bool TemplateEditorState::isSaveDisabled() const
{
    if (name.isEmpty())
        return true;
    // Nothing is chosen at all: both patterns are empty and both steps are off.
    if (renamingPattern.isEmpty() && folderPattern.isEmpty() && !resizeEnabled && !metadataEnabled)
        return true;
    // Sizes are checked only while resize is on, so a "0" left in a disabled resize step does not
    // block saving.
    return resizeEnabled && (isInvalidSize(resizeMaxWidth) || isInvalidSize(resizeMaxHeight));
}

void TemplateEditorState::insertVariable(TemplateVariable variable)
{
    // The token goes to whichever pattern is active, which is the renaming pattern by default.
    QString &pattern = activePatternField == PatternField::folder ? folderPattern : renamingPattern;
    pattern += templateVariableToken(variable);
}

void TemplateEditorState::applyResizePreset(std::optional<int> width, std::optional<int> height)
{
    resizeMaxWidth = width ? QString::number(*width) : QString();
    resizeMaxHeight = height ? QString::number(*height) : QString();
}

void TemplateEditorState::applyTimePreset(int hours, int minutes, int seconds)
{
    // Any negative part makes the whole shift subtract: (-6, 0, 0) gives subtract 6 hours, and
    // mixed signs such as (1, -30, 0) give subtract 1 hour 30 minutes.
    metadataDirection =
        (hours < 0 || minutes < 0 || seconds < 0) ? TimeAdjustmentDirection::subtract : TimeAdjustmentDirection::add;
    metadataHours = std::abs(hours);
    metadataMinutes = std::abs(minutes);
    metadataSeconds = std::abs(seconds);
}

void TemplateEditorState::setAdjustTime(bool on)
{
    metadataAdjustTime = on;
    // Turning an option off leaves the other two as they are.
    if (on)
        metadataSetSpecific = metadataSetDateOnly = false;
}

void TemplateEditorState::setSetDateOnly(bool on)
{
    metadataSetDateOnly = on;
    if (on)
        metadataAdjustTime = metadataSetSpecific = false;
}

void TemplateEditorState::setSetSpecific(bool on)
{
    metadataSetSpecific = on;
    if (on)
        metadataAdjustTime = metadataSetDateOnly = false;
}

int TemplateEditorState::filledFieldCount(const QList<QString> &keys) const
{
    int count = 0;
    for (const QString &key : keys) {
        // value() gives an empty string for a missing key, so missing and empty fields are both
        // left uncounted.
        if (!metadataFieldEdits.value(key).isEmpty())
            ++count;
    }
    return count;
}
