#include "services/SearchService.h"

#include "utilities/ContinueOn.h"
#include "utilities/SearchText.h"

#include <QStringMatcher>
#include <QtConcurrent>

namespace {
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
    SearchIndex old = std::exchange(m_index, std::move(index));
    ++m_indexGeneration;
    // Facts already known keep matching until the next fill replaces them;
    // their entry numbers belong to the new index.
    m_factEntries = SearchFacts::entriesFor(m_index.files(), m_metadataCache);
    Q_EMIT indexedFilesChanged();
    setIndexing(false);
    // Freeing a large index item by item would hold the UI thread for
    // milliseconds; a worker lets it go.
    if (old.size() > 0)
        QThreadPool::globalInstance()->start([old = std::move(old)] { Q_UNUSED(old); });
}

std::vector<qsizetype> SearchService::rankedMatches(const QString &query, qsizetype limit) const
{
    std::vector<qsizetype> ranked;
    if (query.isEmpty() || limit == 0)
        return ranked;
    const size_t wanted = limit < 0 ? size_t(m_index.size()) + m_factEntries.size() : size_t(limit);
    const QString queryKey = SearchText::key(query);
    const qsizetype queryLength = queryKey.size();
    const QString &keys = m_index.keys();
    const qsizetype count = m_index.size();

    // The matches of one score class, photos and RAW files (10 more) apart
    // from the rest; each list in index order.
    std::vector<qsizetype> images;
    std::vector<qsizetype> others;
    const auto sort = [&](qsizetype entry) { (m_index.isImageEntry(entry) ? images : others).push_back(entry); };
    // Enough photos of this class to fill the rows: the rest cannot show.
    const auto enough = [&] { return ranked.size() + images.size() >= wanted; };
    // Appends the class, photos first; true when the rows are full.
    const auto take = [&] {
        for (const std::vector<qsizetype> *list : {&images, &others})
            for (qsizetype entry : *list) {
                if (ranked.size() >= wanted)
                    return true;
                ranked.push_back(entry);
            }
        images.clear();
        others.clear();
        return ranked.size() >= wanted;
    };

    // Names never hold the separator, so a query that does matches no name.
    // The classes are searched best first (equal, starts with, contains),
    // each only while the rows are not yet full, so a short query that
    // matches most names stops after the first rows of starting names.
    if (!queryKey.contains(SearchIndex::separator) && count > 0) {
        // Names equal to the query: among those of its length.
        const auto [first, last] = m_index.entriesOfLength(queryLength);
        for (const qsizetype *entry = first; entry != last; ++entry)
            if (m_index.key(*entry) == queryKey)
                sort(*entry);
        if (take())
            return ranked;

        // Names that start with the query and are longer.
        const QChar lead = queryKey.front();
        for (qsizetype entry = 0; entry < count && !enough(); ++entry) {
            const qsizetype start = m_index.keyStart(entry);
            if (keys.at(start) == lead && m_index.keyLength(entry) > queryLength &&
                QStringView(keys).mid(start, queryLength) == queryKey)
                sort(entry);
        }
        if (take())
            return ranked;

        // Names that hold the query further on. A name's first match decides:
        // one at its start belongs to the classes above.
        const QStringMatcher matcher(queryKey);
        const auto find = [&](qsizetype from) {
            return queryLength == 1 ? QStringView(keys).indexOf(lead, from) : matcher.indexIn(keys, from);
        };
        qsizetype entry = 0;
        qsizetype from = m_index.keyStart(0);
        while (!enough()) {
            const qsizetype at = find(from);
            if (at < 0)
                break;
            entry = m_index.entryAt(at, entry);
            if (at != m_index.keyStart(entry))
                sort(entry);
            from = m_index.keyStart(entry + 1);
        }
        if (take())
            return ranked;
    }

    // Image facts, for the entries no name matched: every name match is in
    // the rows by now, since they are not full.
    if (!m_factEntries.empty()) {
        std::vector<char> matchedByName(size_t(count), 0);
        for (qsizetype entry : ranked)
            matchedByName[size_t(entry)] = 1;
        for (const SearchFacts::Entry &facts : m_factEntries) {
            if (enough())
                break;
            if (matchedByName[size_t(facts.entry)])
                continue;
            // The ISO value is compared with the query as typed.
            if ((!facts.modelKey.isEmpty() && facts.modelKey.contains(queryKey)) ||
                (!facts.isoText.isEmpty() && facts.isoText.contains(query)))
                sort(facts.entry);
        }
        take();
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
