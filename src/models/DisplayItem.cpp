/*
 * Answers each DisplayItem question from whichever alternative the variant holds: a pair answers
 * through its photo file, a single through the item itself. Equality first requires both sides to
 * hold the same alternative, and hashing mixes the paths with a tag for the alternative.
 */
#include "models/DisplayItem.h"

QUuid DisplayItem::id() const
{
    if (const FilePair *p = filePair())
        return p->id;
    // A default-built DisplayItem holds an empty FileItem, the variant's first alternative, so
    // this get does not throw.
    return std::get<FileItem>(m_value).id;
}

QList<FileItem> DisplayItem::files() const
{
    if (const FilePair *p = filePair())
        return {p->photoFile, p->rawFile};
    return {std::get<FileItem>(m_value)};
}

QStringView DisplayItem::pairDisplayName(const QString &photoName)
{
    const qsizetype dot = photoName.lastIndexOf(u'.');
    // "IMG_1.JPG" gives "IMG_1", "a.b.c" gives "a.b", and ".hidden" stays whole because its only
    // dot is at index 0.
    return dot > 0 ? QStringView(photoName).left(dot) : QStringView(photoName);
}

QString DisplayItem::displayName() const
{
    if (const FilePair *p = filePair())
        return pairDisplayName(p->photoFile.name).toString();
    return std::get<FileItem>(m_value).name;
}

const FileItem &DisplayItem::primaryFile() const
{
    if (const FilePair *p = filePair())
        return p->photoFile;
    return std::get<FileItem>(m_value);
}

bool DisplayItem::operator==(const DisplayItem &other) const
{
    if (isPair() != other.isPair())
        return false;
    if (isPair())
        return *filePair() == *other.filePair();
    return *singleItem() == *other.singleItem();
}

size_t qHash(const DisplayItem &item, size_t seed)
{
    // The leading 1 or 0 keeps pairs and single items apart in the hash.
    if (const FilePair *p = item.filePair())
        return qHashMulti(seed, 1, p->photoFile.path, p->rawFile.path);
    return qHashMulti(seed, 0, item.singleItem()->path);
}
