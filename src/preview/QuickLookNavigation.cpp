/*
 * Filters a selection to images and sorts them by name, then by path so equal names still get a
 * fixed order. step finds the current item by path and moves by an offset, wrapping around.
 */
#include "preview/QuickLookNavigation.h"

#include <algorithm>

namespace QuickLookNavigation {

QList<FileItem> quickLookImageItems(const QSet<FileItem> &selection)
{
    QList<FileItem> items;
    for (const FileItem &item : selection) {
        if (isImage(item.fileType))
            items.append(item);
    }
    // QString's operator< compares UTF-16 code units, never the locale.
    std::sort(items.begin(), items.end(), [](const FileItem &a, const FileItem &b) {
        if (a.name != b.name)
            return a.name < b.name;
        return a.path < b.path;
    });
    return items;
}

std::optional<FileItem> step(const QList<FileItem> &items, const QString &currentPath, int offset)
{
    const qsizetype count = items.size();
    if (count < 2)
        return std::nullopt;
    const auto found = std::find_if(items.cbegin(), items.cend(),
                                    [&currentPath](const FileItem &item) { return item.path == currentPath; });
    if (found == items.cend())
        return std::nullopt;
    const qsizetype index = found - items.cbegin();
    // The second modulo keeps the index non-negative: at index 0 of 5 with offset -1, (-1 % 5 + 5)
    // % 5 gives 4.
    return items.at(((index + offset) % count + count) % count);
}

} // namespace QuickLookNavigation
