#pragma once

#include "models/FileItem.h"

#include <QList>
#include <QString>

#include <vector>

// The searchable entries of the palette, with their names prepared once so a
// keystroke costs one pass over one buffer instead of a lower-casing and a
// search per name.
//
// Every name is kept as its search key (SearchText::key) in one contiguous
// text, each preceded and followed by "/". A file name never holds "/", so a
// match of a query without "/" lies inside one name, and the name it lies in
// is found from the name starts.
//
// The entries are also listed by the length of their key, so the names equal
// to a query are found among the few of its length without a pass over all.
//
// Built on any thread (the index refresh builds it on a worker); read on the
// UI thread.
class SearchIndex
{
public:
    SearchIndex() = default;
    static SearchIndex build(QList<FileItem> files);
    // The entries of `first` followed by those of `second`, as build() of the
    // joined list would give, reusing the keys both already hold.
    static SearchIndex joined(SearchIndex first, SearchIndex second);

    const QList<FileItem> &files() const { return m_files; }
    qsizetype size() const { return m_files.size(); }
    // The prepared names, each between two "/".
    const QString &keys() const { return m_keys; }
    // Where entry i's key starts in keys(); one more start marks the end.
    qsizetype keyStart(qsizetype entry) const { return m_starts[size_t(entry)]; }
    qsizetype keyLength(qsizetype entry) const { return m_starts[size_t(entry) + 1] - m_starts[size_t(entry)] - 1; }
    QStringView key(qsizetype entry) const { return QStringView(m_keys).mid(keyStart(entry), keyLength(entry)); }
    // The entry whose key holds position `at` of keys(), searching from entry `from` on.
    qsizetype entryAt(qsizetype at, qsizetype from = 0) const;
    // Whether entry i is a photo or RAW file (kept apart from the items, so a
    // search reads a compact array instead of every item).
    bool isImageEntry(qsizetype entry) const { return m_isImage[size_t(entry)] != 0; }
    // The entries whose key is `length` long, in index order.
    std::pair<const qsizetype *, const qsizetype *> entriesOfLength(qsizetype length) const;

    static constexpr QChar separator = u'/';

private:
    void sortByLength();

    QList<FileItem> m_files;
    QString m_keys{separator};
    std::vector<qsizetype> m_starts{1};
    std::vector<char> m_isImage;
    // Entry numbers ordered by key length (index order within a length), and
    // where each length begins in that list.
    std::vector<qsizetype> m_byLength;
    std::vector<qsizetype> m_lengthStarts{0};
};
