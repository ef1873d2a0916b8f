#include "services/SearchIndex.h"

#include "utilities/SearchText.h"

namespace {
// Appends the search key of `name` without building it apart when the name
// is plain ASCII (almost every camera file).
void appendKey(QString &keys, const QString &name)
{
    for (QChar c : name) {
        if (c.unicode() >= 0x80) {
            keys += SearchText::key(name);
            return;
        }
    }
    const qsizetype at = keys.size();
    keys += name;
    QChar *out = keys.data() + at;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (out[i] >= u'A' && out[i] <= u'Z')
            out[i] = QChar(out[i].unicode() + (u'a' - u'A'));
}
} // namespace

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
        appendKey(index.m_keys, file.name);
        index.m_keys += separator;
        index.m_isImage.push_back(isImage(file.fileType));
    }
    index.m_starts.push_back(index.m_keys.size());
    return index;
}
