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
// text, each followed by "/". A file name never holds "/", so a match of a
// query without "/" lies inside one name, and the name it lies in is found by
// walking the name starts alongside the matches.
//
// Built on any thread (the index refresh builds it on a worker); read on the
// UI thread.
class SearchIndex
{
public:
    SearchIndex() = default;
    static SearchIndex build(QList<FileItem> files);

    const QList<FileItem> &files() const { return m_files; }
    qsizetype size() const { return m_files.size(); }
    // The prepared names, "/"-separated.
    const QString &keys() const { return m_keys; }
    // Where entry i's key starts in keys(); one more start marks the end.
    qsizetype keyStart(qsizetype entry) const { return m_starts[size_t(entry)]; }
    qsizetype keyLength(qsizetype entry) const { return m_starts[size_t(entry) + 1] - m_starts[size_t(entry)] - 1; }
    // Whether entry i is a photo or RAW file (kept apart from the items, so a
    // search reads a compact array instead of every item).
    bool isImageEntry(qsizetype entry) const { return m_isImage[size_t(entry)]; }

    static constexpr QChar separator = u'/';

private:
    QList<FileItem> m_files;
    QString m_keys;
    std::vector<qsizetype> m_starts{0};
    std::vector<bool> m_isImage;
};
