/*
 * Pure helpers behind the resize sheet's options, with no state of their own: the size field is
 * parsed digit by digit with an overflow test, a size text is matched to a preset, the quality and
 * the image count are turned into texts, and a selection is narrowed to its images in a stable
 * order.
 */
#include "batch/ResizeOptions.h"

#include "models/FileOrdering.h"

#include <limits>

namespace ResizeOptions {

std::optional<qint64> parseMaxSize(const QString &text)
{
    qsizetype position = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.at(0) == u'+' || text.at(0) == u'-')) {
        negative = text.at(0) == u'-';
        position = 1;
    }
    // An empty text or a lone sign has no digits and is rejected.
    if (position >= text.size())
        return std::nullopt;
    // Accumulated as a negative number, whose range holds the minimum too.
    qint64 value = 0;
    constexpr qint64 minimum = std::numeric_limits<qint64>::min();
    for (; position < text.size(); ++position) {
        const char16_t c = text.at(position).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Overflow test before each step: value * 10 - digit must not fall below the minimum. With
        // value -922337203685477580, digit 8 gives (minimum + 8) / 10 equal to value, so it passes
        // and reaches the minimum exactly; digit 9 gives -922337203685477579, which value is
        // below, so it fails.
        if (value < (minimum + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // A positive text of magnitude 2^63 has no positive counterpart: "-9223372036854775808" is
    // accepted, "9223372036854775808" is not.
    if (value == minimum)
        return std::nullopt;
    return -value;
}

std::optional<ResizePreset> presetForSize(const QString &text)
{
    const std::optional<qint64> size = parseMaxSize(text);
    if (!size)
        return std::nullopt;
    for (const ResizePreset &preset : ResizePreset::presets()) {
        // Presets without a width never match, and the first match in list order wins.
        if (preset.width && qint64(*preset.width) == *size)
            return preset;
    }
    return std::nullopt;
}

QList<ResizePreset> offeredPresets()
{
    QList<ResizePreset> result;
    for (const ResizePreset &preset : ResizePreset::presets()) {
        if (preset.width)
            result.append(preset);
    }
    return result;
}

QString qualityText(double quality)
{
    // A hair above, so that 0.29 (28.999...) reads as the 29 the slider shows.
    return QString::number(qint64(quality * 100 + 1e-9)) + u'%';
}

QList<FileItem> selectedImageFiles(const QSet<FileItem> &selection)
{
    QList<FileItem> files;
    for (const FileItem &item : selection) {
        if (!item.isDirectory && isImage(item.fileType))
            files.append(item);
    }
    sortByName(files);
    return files;
}

QString imageCountText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" image") : QStringLiteral(" images")) +
           QStringLiteral(" selected");
}

} // namespace ResizeOptions
