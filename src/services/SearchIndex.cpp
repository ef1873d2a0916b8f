#include "services/SearchIndex.h"

#include "utilities/SearchText.h"

SearchIndex SearchIndex::build(QList<FileItem> files)
{
    SearchIndex index;
    index.m_files = std::move(files);
    index.m_starts.clear();
    index.m_starts.reserve(size_t(index.m_files.size()) + 1);
    qsizetype length = 0;
    for (const FileItem &file : std::as_const(index.m_files))
        length += file.name.size() + 1;
    index.m_keys.reserve(length);
    index.m_isImage.reserve(size_t(index.m_files.size()));
    for (const FileItem &file : std::as_const(index.m_files)) {
        index.m_starts.push_back(index.m_keys.size());
        index.m_keys += SearchText::key(file.name);
        index.m_keys += separator;
        index.m_isImage.push_back(isImage(file.fileType));
    }
    index.m_starts.push_back(index.m_keys.size());
    return index;
}
