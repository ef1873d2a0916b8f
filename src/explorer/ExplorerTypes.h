#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>

// Small value types of an explorer pane: its sort order, the four keyboard
// moves, the statistics of its listing and the frame of one laid-out cell.

// The order of a pane's listing. Stored and shown by its text.
enum class SortOrder
{
    name,
    date,
    size
};

QString sortOrderText(SortOrder order);
// Exactly "Name", "Date Modified" or "Size" (case-sensitive); none otherwise.
std::optional<SortOrder> sortOrderFromText(const QString &text);
QList<SortOrder> allSortOrders();

enum class NavigationDirection
{
    up,
    down,
    left,
    right
};

// Counts and sizes of a pane's listing (folders and files as listed, not as
// filtered for display).
struct FolderStats
{
    int itemCount = 0;
    int fileCount = 0;
    int folderCount = 0;
    qint64 totalSize = 0;                 // bytes of the entries that are not folders
    std::optional<qint64> availableSpace; // free bytes of the folder's volume; none when unknown

    bool operator==(const FolderStats &) const = default;
};

// Where one display item's cell lies, in the grid's content coordinates
// (coordinates that do not move when the grid scrolls).
struct ItemPositionData
{
    QUuid id;
    QRectF frame;

    bool operator==(const ItemPositionData &) const = default;
};
