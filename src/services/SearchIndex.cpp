/*
 * Builds the palette's search index by appending every name's key to one buffer between separators
 * and recording where each starts. A counting sort then buckets the entries by key length. joined
 * splices two indexes without re-keying. entryAt and entriesOfLength answer lookups by buffer
 * position and by length.
 */
#include "services/SearchIndex.h"

#include "utilities/SearchText.h"

#include <algorithm>

namespace {
// Appends the search key of `name` without building it apart when the name
// is plain ASCII (almost every camera file).
void appendKey(QString &keys, const QString &name)
{
    // Any non-ASCII character sends the whole name through SearchText::key; otherwise only A–Z are
    // lowered in place.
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
    const size_t count = size_t(index.m_files.size());
    index.m_starts.clear();
    index.m_starts.reserve(count + 1);
    // One for the opening separator, plus each name and its closing separator; names "a.jpg" and
    // "b.cr2" reserve 1+6+6 = 13.
    qsizetype length = 1;
    for (const FileItem &file : std::as_const(index.m_files))
        length += file.name.size() + 1;
    index.m_keys.reserve(length);
    index.m_isImage.reserve(count);
    for (const FileItem &file : std::as_const(index.m_files)) {
        // m_starts ends with one extra start past the last separator, so keyLength works for the
        // last entry too.
        index.m_starts.push_back(index.m_keys.size());
        appendKey(index.m_keys, file.name);
        index.m_keys += separator;
        index.m_isImage.push_back(isImage(file.fileType) ? 1 : 0);
    }
    index.m_starts.push_back(index.m_keys.size());
    index.sortByLength();
    return index;
}

SearchIndex SearchIndex::joined(SearchIndex first, SearchIndex second)
{
    if (second.m_files.isEmpty())
        return first;
    if (first.m_files.isEmpty())
        return second;
    SearchIndex index;
    // The second's keys follow the first's closing separator, without a
    // separator of their own in front.
    const qsizetype shift = first.m_keys.size() - 1;
    index.m_keys = std::move(first.m_keys);
    index.m_keys.append(QStringView(second.m_keys).mid(1));
    index.m_starts = std::move(first.m_starts);
    index.m_starts.pop_back();
    index.m_starts.reserve(index.m_starts.size() + second.m_starts.size());
    for (qsizetype start : second.m_starts)
        index.m_starts.push_back(start + shift);
    index.m_isImage = std::move(first.m_isImage);
    index.m_isImage.insert(index.m_isImage.end(), second.m_isImage.begin(), second.m_isImage.end());
    index.m_files = std::move(first.m_files);
    index.m_files.append(std::move(second.m_files));
    index.sortByLength();
    return index;
}

void SearchIndex::sortByLength()
{
    // A counting sort: stable, so each length keeps index order.
    const qsizetype count = size();
    qsizetype longest = 0;
    for (qsizetype i = 0; i < count; ++i)
        longest = std::max(longest, keyLength(i));
    // Slot l+1 counts keys of length l. After the prefix sum, slot l is where length l begins.
    // Lengths {2,1,2} give counts {0,0,1,2}, then starts {0,0,1,3}.
    m_lengthStarts.assign(size_t(longest) + 2, 0);
    for (qsizetype i = 0; i < count; ++i)
        ++m_lengthStarts[size_t(keyLength(i)) + 1];
    for (size_t l = 1; l < m_lengthStarts.size(); ++l)
        m_lengthStarts[l] += m_lengthStarts[l - 1];
    m_byLength.resize(size_t(count));
    std::vector<qsizetype> next(m_lengthStarts.begin(), m_lengthStarts.end() - 1);
    for (qsizetype i = 0; i < count; ++i)
        m_byLength[size_t(next[size_t(keyLength(i))]++)] = i;
}

qsizetype SearchIndex::entryAt(qsizetype at, qsizetype from) const
{
    // The last entry starting at or before `at`.
    const auto after = std::upper_bound(m_starts.begin() + from + 1, m_starts.end(), at);
    return qsizetype(after - m_starts.begin()) - 1;
}

std::pair<const qsizetype *, const qsizetype *> SearchIndex::entriesOfLength(qsizetype length) const
{
    // Negative lengths or lengths beyond the longest key have no bucket and give an empty range.
    if (length < 0 || size_t(length) + 1 >= m_lengthStarts.size())
        return {nullptr, nullptr};
    const qsizetype *base = m_byLength.data();
    return {base + m_lengthStarts[size_t(length)], base + m_lengthStarts[size_t(length) + 1]};
}
