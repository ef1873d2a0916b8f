#include "services/SearchService.h"

#include "utilities/ContinueOn.h"
#include "utilities/SearchText.h"

#include <QStringMatcher>
#include <QtConcurrent>

#include <array>

namespace {
// The values a score can take, best first. A match lands in the bucket of its
// score; reading the buckets in this order is a stable sort by score.
constexpr std::array<int, 8> scoreValues{110, 100, 90, 80, 60, 50, 10, 0};

size_t bucketOf(int score)
{
    for (size_t i = 0; i < scoreValues.size(); ++i)
        if (scoreValues[i] == score)
            return i;
    return scoreValues.size() - 1;
}

constexpr int imageBonus = 10;

int nameScore(const QString &nameKey, const QString &queryKey)
{
    if (nameKey == queryKey)
        return 100;
    if (nameKey.startsWith(queryKey))
        return 80;
    if (nameKey.contains(queryKey))
        return 50;
    return 0;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}
} // namespace

SearchService::SearchService(QObject *parent) : QObject(parent)
{
    // One reader at low priority: the facts are a convenience, never worth
    // competing with listings and thumbnails for the disk and the cores.
    m_factsPool.setMaxThreadCount(1);
    m_factsPool.setThreadPriority(QThread::LowPriority);
}

SearchService::~SearchService()
{
    cancelMetadataFill();
    m_factsPool.waitForDone();
}

void SearchService::setIndexing(bool indexing)
{
    m_isIndexing = indexing;
    Q_EMIT isIndexingChanged(indexing);
}

void SearchService::indexFiles(const QList<FileItem> &files)
{
    indexFiles(SearchIndex::build(files));
}

void SearchService::indexFiles(SearchIndex index)
{
    // A fill for the old index would be dropped on arrival; stop its reading now.
    cancelMetadataFill();
    setIndexing(true);
    m_index = std::move(index);
    ++m_indexGeneration;
    // Facts already known keep matching until the next fill replaces them;
    // their entry numbers belong to the new index.
    m_factEntries = SearchFacts::entriesFor(m_index.files(), m_metadataCache);
    Q_EMIT indexedFilesChanged();
    setIndexing(false);
}

std::vector<qsizetype> SearchService::rankedMatches(const QString &query, qsizetype limit) const
{
    std::vector<qsizetype> ranked;
    if (query.isEmpty())
        return ranked;
    const QString queryKey = SearchText::key(query);
    std::array<std::vector<qsizetype>, scoreValues.size()> buckets;
    const bool hasFacts = !m_factEntries.empty();
    std::vector<bool> matchedByName(hasFacts ? size_t(m_index.size()) : 0, false);

    // Names never hold the separator, so a query that does matches no name.
    if (!queryKey.contains(SearchIndex::separator)) {
        const QString &keys = m_index.keys();
        const QStringMatcher matcher(queryKey);
        const qsizetype queryLength = queryKey.size();
        // A single character is found fastest by the vectorised character search.
        const auto find = [&](qsizetype from) {
            return queryLength == 1 ? QStringView(keys).indexOf(queryKey.front(), from) : matcher.indexIn(keys, from);
        };
        qsizetype entry = 0;
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = find(from);
            if (at < 0)
                break;
            while (m_index.keyStart(entry + 1) <= at)
                ++entry;
            // The first match in a name: at its start when the name starts with the query.
            const qsizetype start = m_index.keyStart(entry);
            int score = at != start ? 50 : (m_index.keyLength(entry) == queryLength ? 100 : 80);
            if (m_index.isImageEntry(entry))
                score += imageBonus;
            buckets[bucketOf(score)].push_back(entry);
            if (hasFacts)
                matchedByName[size_t(entry)] = true;
            from = m_index.keyStart(entry + 1);
        }
    }
    for (const SearchFacts::Entry &facts : m_factEntries) {
        if (matchedByName[size_t(facts.entry)])
            continue;
        // The ISO value is compared with the query as typed.
        if ((!facts.modelKey.isEmpty() && facts.modelKey.contains(queryKey)) ||
            (!facts.isoText.isEmpty() && facts.isoText.contains(query)))
            buckets[bucketOf(m_index.isImageEntry(facts.entry) ? imageBonus : 0)].push_back(facts.entry);
    }

    const size_t wanted = limit < 0 ? size_t(m_index.size()) : size_t(limit);
    for (const std::vector<qsizetype> &bucket : buckets) {
        for (qsizetype entry : bucket) {
            if (ranked.size() >= wanted)
                return ranked;
            ranked.push_back(entry);
        }
    }
    return ranked;
}

QList<FileItem> SearchService::searchFiles(const QString &query) const
{
    QList<FileItem> files;
    const std::vector<qsizetype> ranked = rankedMatches(query, -1);
    files.reserve(qsizetype(ranked.size()));
    for (qsizetype entry : ranked)
        files.append(m_index.files().at(entry));
    return files;
}

QList<SearchResult> SearchService::searchResults(const QString &query, qsizetype limit) const
{
    QList<SearchResult> results;
    const std::vector<qsizetype> ranked = rankedMatches(query, limit);
    results.reserve(qsizetype(ranked.size()));
    for (qsizetype entry : ranked)
        results.append(fileResult(m_index.files().at(entry)));
    return results;
}

bool SearchService::fileMatches(const FileItem &file, const QString &query) const
{
    const QString queryKey = SearchText::key(query);
    if (SearchText::key(file.name).contains(queryKey))
        return true;
    const auto facts = m_metadataCache.constFind(file.path);
    if (facts == m_metadataCache.constEnd())
        return false;
    if (facts->cameraModel && SearchText::key(*facts->cameraModel).contains(queryKey))
        return true;
    return facts->iso && QString::number(*facts->iso).contains(query);
}

int SearchService::fileRelevanceScore(const FileItem &file, const QString &lowerCaseQuery) const
{
    const int score = nameScore(SearchText::key(file.name), SearchText::key(lowerCaseQuery));
    return isImage(file.fileType) ? score + imageBonus : score;
}

SearchResult SearchService::fileResult(const FileItem &file)
{
    SearchResult result;
    result.id = file.id;
    result.type = SearchResultType::file;
    result.title = file.name;
    result.subtitle = folderOf(file.path);
    result.icon = fileTypeSymbol(file.fileType);
    result.fileItem = file;
    return result;
}

void SearchService::setMetadataCache(const QHash<QString, FileMetadata> &facts)
{
    m_metadataCache = facts;
    m_factEntries = SearchFacts::entriesFor(m_index.files(), m_metadataCache);
    Q_EMIT metadataCacheChanged();
}

void SearchService::cancelMetadataFill()
{
    ++*m_fillTicket;
}

void SearchService::fillMetadataCache()
{
    const quint64 ticket = ++*m_fillTicket;
    const quint64 generation = m_indexGeneration;
    std::shared_ptr<std::atomic<quint64>> tickets = m_fillTicket;
    const QList<FileItem> files = m_index.files();
    const auto previous = m_factsByKey;
    QFuture<std::optional<SearchFacts>> reading = QtConcurrent::run(&m_factsPool, [=] {
        return SearchFacts::read(files, previous, [&tickets, ticket] { return tickets->load() == ticket; });
    });
    continueOn(reading, this, [this, generation, ticket](const std::optional<SearchFacts> &facts) {
        if (!facts || generation != m_indexGeneration || m_fillTicket->load() != ticket)
            return;
        m_factsByKey = facts->byKey;
        m_metadataCache = facts->byPath;
        m_factEntries = facts->entries;
        Q_EMIT metadataCacheChanged();
        Q_EMIT metadataFillFinished();
    });
}
