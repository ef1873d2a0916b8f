#include "models/FileOrdering.h"

#include <QCollator>

#include <algorithm>
#include <vector>

namespace {
// QCollator is not safe to share between threads; each thread keeps its own.
const QCollator &collator()
{
    thread_local QCollator instance = [] {
        // Qt's collator for the C locale compares code points, case-sensitively
        // and without numeric runs; C and POSIX sessions (LANG=C.UTF-8) get the
        // language-neutral order instead, which English collation is.
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator c{locale};
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return instance;
}
} // namespace

int compareNames(const QString &a, const QString &b)
{
    return collator().compare(a, b);
}

QCollatorSortKey nameSortKey(const QString &name)
{
    return collator().sortKey(name);
}

void sortByName(QList<FileItem> &items)
{
    // Sort keys turn each comparison into a byte compare; large folders sort
    // an order of magnitude faster than comparing through ICU each time.
    sortFoldersFirstBy(
        items, [](const FileItem &) { return false; },
        [](const FileItem &item) -> const QString & { return item.name; });
}

QList<FileItem> sortFoldersFirst(const QList<FileItem> &items)
{
    return sortFoldersFirst(QList<FileItem>(items));
}

QList<FileItem> sortFoldersFirst(QList<FileItem> &&items)
{
    // One stable sort on (folder first, name key) orders exactly like sorting
    // the folders and the files apart, and moves each item only once.
    sortFoldersFirstBy(
        items, [](const FileItem &item) { return item.isDirectory; },
        [](const FileItem &item) -> const QString & { return item.name; });
    return std::move(items);
}

bool isModifiedLater(const FileItem &a, const FileItem &b)
{
    // No date orders as the distant past.
    return a.modificationDate > b.modificationDate;
}
