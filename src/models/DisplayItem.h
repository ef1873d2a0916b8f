#pragma once

#include "models/FilePair.h"

#include <QList>

#include <variant>

// One cell or row of an explorer pane: a single item, or a RAW+photo pair shown
// as one.
class DisplayItem
{
public:
    DisplayItem() = default;
    static DisplayItem single(const FileItem &item) { return DisplayItem(item); }
    static DisplayItem pair(const FilePair &pair) { return DisplayItem(pair); }

    bool isPair() const { return std::holds_alternative<FilePair>(m_value); }
    const FileItem *singleItem() const { return std::get_if<FileItem>(&m_value); }
    const FilePair *filePair() const { return std::get_if<FilePair>(&m_value); }

    QUuid id() const;
    // The item, or the photo then the RAW file.
    QList<FileItem> files() const;
    // The single item's name, or the photo's name without its extension.
    QString displayName() const;
    // What a pair with this photo is called: its name without the extension
    // (a leading dot alone makes no extension).
    static QStringView pairDisplayName(const QString &photoName);
    // The file that one-file actions use: the item, or the pair's photo.
    const FileItem &primaryFile() const;

    bool operator==(const DisplayItem &other) const;

private:
    explicit DisplayItem(const FileItem &item) : m_value(item) {}
    explicit DisplayItem(const FilePair &pair) : m_value(pair) {}

    std::variant<FileItem, FilePair> m_value;
};

size_t qHash(const DisplayItem &item, size_t seed = 0);
