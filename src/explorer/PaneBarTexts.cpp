/*
 * Builds the strings and badge lists of a pane's status bar and selection summary from folder
 * statistics, selection totals and optional image metadata. The selection summary has three
 * outcomes: empty when no file is counted, a detailed one-file form filled from the metadata, or a
 * several-files form built from the totals alone.
 */
#include "explorer/PaneBarTexts.h"

#include "platform/ByteCountFormat.h"
#include "platform/DateFormat.h"

#include <algorithm>
#include <cmath>

namespace PaneBarTexts {

QString countText(qint64 count, const QString &singular, const QString &plural)
{
    // Only a count of exactly 1 takes the singular, so 0 and negative counts read as plural: "0
    // items", "1 item", "2 items".
    return QString::number(count) + u' ' + (count == 1 ? singular : plural);
}

StatusBarContent statusBar(const FolderStats &stats)
{
    StatusBarContent content;
    content.itemCount = countText(stats.itemCount, QStringLiteral("item"), QStringLiteral("items"));
    // Left out when both counts are zero; an empty folder shows only "0 items".
    if (stats.fileCount > 0 || stats.folderCount > 0)
        content.fileCount = countText(stats.fileCount, QStringLiteral("file"), QStringLiteral("files")) +
                            QStringLiteral(", ") +
                            countText(stats.folderCount, QStringLiteral("folder"), QStringLiteral("folders"));
    if (stats.totalSize >= 1)
        content.totalSize = ByteCountFormat::format(stats.totalSize, ByteCountFormat::LargestUnit::terabytes);
    if (stats.availableSpace)
        content.available = ByteCountFormat::format(*stats.availableSpace, ByteCountFormat::LargestUnit::terabytes) +
                            QStringLiteral(" available");
    return content;
}

std::optional<QString> focalLengthText(double millimetres)
{
    // Whole numbers beyond 2^63 have no 64-bit form.
    constexpr double limit = 9.2e18;
    // `isfinite` rejects NaN and infinities before the range test, so the cast below always
    // receives a value inside the 64-bit range.
    if (!std::isfinite(millimetres) || std::abs(millimetres) >= limit)
        return std::nullopt;
    // `trunc` rounds toward zero: 35.9 gives "35mm" and -2.5 gives "-2mm".
    return QString::number(qint64(std::trunc(millimetres))) + QStringLiteral("mm");
}

SelectionSummaryContent selectionSummary(const QSet<FileItem> &selection, const SelectionTotals &totals,
                                         const std::optional<FileMetadata> &metadata)
{
    SelectionSummaryContent content;
    // A zero or negative file count gives Kind::none with every field empty, even when folders are
    // selected.
    if (totals.files <= 0)
        return content;

    if (totals.files == 1) {
        // With one file counted the selection may still hold folders, so the first non-directory
        // item is searched for; if the set holds none, the empty summary is returned.
        const auto file =
            std::find_if(selection.cbegin(), selection.cend(), [](const FileItem &item) { return !item.isDirectory; });
        if (file == selection.cend())
            return content;
        content.kind = SelectionSummaryContent::Kind::oneFile;
        content.name = file->name;
        content.size = ByteCountFormat::format(file->size);
        // Without metadata the one-file summary carries only the name and size.
        if (!metadata)
            return content;
        // Both dimensions must be present; they are joined by the multiplication sign, e.g. 4000
        // and 3000 give "4000×3000".
        if (metadata->width && metadata->height)
            content.facts.append({QStringLiteral("aspectratio"), QString::number(*metadata->width) + QChar(0x00D7) +
                                                                     QString::number(*metadata->height)});
        // A date that is present but invalid is skipped.
        if (metadata->dateTaken && metadata->dateTaken->isValid())
            content.facts.append(
                {QStringLiteral("calendar"),
                 DateFormat::format(*metadata->dateTaken, DateFormat::Style::medium, DateFormat::Style::none)});
        if (metadata->cameraModel)
            content.facts.append({QStringLiteral("camera"), *metadata->cameraModel});
        if (metadata->iso)
            content.exposure.append({QStringLiteral("ISO"), QString::number(*metadata->iso)});
        if (metadata->aperture)
            content.exposure.append({QStringLiteral("f/"), QString::asprintf("%.1f", *metadata->aperture)});
        if (metadata->shutterSpeed)
            content.exposure.append({QString(), *metadata->shutterSpeed});
        // A focal length with no whole-number form is left out of the exposure values.
        if (metadata->focalLength)
            if (const std::optional<QString> focal = focalLengthText(*metadata->focalLength))
                content.exposure.append({QString(), *focal});
        return content;
    }

    content.kind = SelectionSummaryContent::Kind::severalFiles;
    content.filesSelected = QString::number(totals.files) + QStringLiteral(" files selected");
    if (totals.photos > 0)
        content.typeBadges.append(
            {QStringLiteral("photo"), QString::number(totals.photos) + QStringLiteral(" photos")});
    if (totals.raws > 0)
        content.typeBadges.append(
            {QStringLiteral("camera.aperture"), QString::number(totals.raws) + QStringLiteral(" RAW")});
    // The several-files total comes from the totals, not from walking the selection.
    content.totalSize = ByteCountFormat::format(totals.bytes, ByteCountFormat::LargestUnit::terabytes);
    return content;
}

} // namespace PaneBarTexts
