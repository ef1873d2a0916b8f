#pragma once

#include "explorer/ExplorerTypes.h"

#include "models/FileItem.h"
#include "models/FileMetadata.h"
#include "models/SelectionTotals.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What the two bars at the bottom of a pane say, worked out from the pane's
// state without any widget: the status bar's counts and sizes for the listed
// folder, and the summary of the selected files.
namespace PaneBarTexts {

struct StatusBarContent
{
    QString itemCount;                // "12 items"
    std::optional<QString> fileCount; // "12 files, 1 folder"; none when both counts are 0
    std::optional<QString> totalSize; // none below 1 byte
    std::optional<QString> available; // "1.2 TB available"; none when unknown
};

// "1 item", "0 items"
QString countText(qint64 count, const QString &singular, const QString &plural);
StatusBarContent statusBar(const FolderStats &stats);

struct Badge
{
    QString symbol;
    QString text;
    bool operator==(const Badge &) const = default;
};

struct ExposureValue
{
    QString label; // "ISO", "f/" or empty
    QString value;
    bool operator==(const ExposureValue &) const = default;
};

struct SelectionSummaryContent
{
    enum class Kind
    {
        none,
        oneFile,
        severalFiles
    };
    Kind kind = Kind::none;
    // One file: its name and size, its facts and exposure values.
    QString name;
    QString size;
    QList<Badge> facts;
    QList<ExposureValue> exposure;
    // Several files: "3 files selected", the photo and RAW badges, the total.
    QString filesSelected;
    QList<Badge> typeBadges;
    QString totalSize;
};

// `metadata`: the facts of the one selected image, when read. `totals` are
// the selection's counts (SelectionState keeps them), so the summary of a
// large selection is made without going through it.
SelectionSummaryContent selectionSummary(const QSet<FileItem> &selection, const SelectionTotals &totals,
                                         const std::optional<FileMetadata> &metadata);

// The focal length as whole millimetres ("35mm" for 35.9); none when it has
// no whole-number form (not finite, or out of range).
std::optional<QString> focalLengthText(double millimetres);

} // namespace PaneBarTexts
