#pragma once

#include "models/FileItem.h"

// A RAW file and the photo with the same base name. Equal when both paths are
// equal; `id` is new for every pairing.
struct FilePair
{
    QUuid id;
    FileItem photoFile;
    FileItem rawFile;

    bool operator==(const FilePair &other) const
    {
        return photoFile.path == other.photoFile.path && rawFile.path == other.rawFile.path;
    }
};

inline size_t qHash(const FilePair &pair, size_t seed = 0)
{
    return qHashMulti(seed, pair.photoFile.path, pair.rawFile.path);
}
