#pragma once

#include "models/FileItem.h"
#include "models/FileMetadata.h"
#include "models/SearchResult.h"
#include "services/SearchFacts.h"
#include "services/SearchIndex.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

// The file half of the search palette: an index of the entries of the
// folders shown in the two panes, replaced as a whole at each refresh, and
// the search over it.
//
// A file matches when its name contains the query (both as search keys,
// SearchText::key), or, failing that, when its image facts (metadataCache)
// hold a camera model containing the query or an ISO value containing the
// query as typed. Matches are ranked: the name equals the query (100),
// starts with it (80) or contains it (50), plus 10 for photo and RAW files;
// a match through facts alone scores only the 10. Ties keep index order.
//
// Cost of a keystroke: the names are prepared once per index (SearchIndex).
// As the scores take a handful of values, the ranking is the matches of each
// score class in index order, best class first; the classes are searched in
// that order (names equal to the query among those of its length, then names
// starting with it, then names holding it, then facts), and the search stops
// as soon as the rows asked for are filled. Result rows are built only for
// those rows.
//
// Threads: used from the UI thread. The facts are read on a low-priority
// worker of the service's own (fillMetadataCache); a fill whose index has
// been replaced meanwhile is dropped.
class SearchService : public QObject
{
    Q_OBJECT
public:
    explicit SearchService(QObject *parent = nullptr);
    // Stops a running fill and waits for it.
    ~SearchService() override;

    const QList<FileItem> &indexedFiles() const { return m_index.files(); }
    bool isIndexing() const { return m_isIndexing; }
    // Image facts by file path.
    const QHash<QString, FileMetadata> &metadataCache() const { return m_metadataCache; }

    // Replaces the index. The second form takes one already prepared (on a worker).
    void indexFiles(const QList<FileItem> &files);
    void indexFiles(SearchIndex index);

    // The matching entries, best first; none for an empty query.
    QList<FileItem> searchFiles(const QString &query) const;
    // One file row per entry of searchFiles(query), in order; only the first
    // `limit` when a limit is given.
    QList<SearchResult> searchResults(const QString &query, qsizetype limit = -1) const;
    // The match test of searchFiles.
    bool fileMatches(const FileItem &file, const QString &query) const;
    // The rank of an entry for a lower-cased query.
    int fileRelevanceScore(const FileItem &file, const QString &lowerCaseQuery) const;

    static SearchResult fileResult(const FileItem &file);

    // Replaces the image facts (for the files of the current index).
    void setMetadataCache(const QHash<QString, FileMetadata> &facts);
    // Reads the facts of the index's photo and RAW files off the UI thread;
    // they replace metadataCache when the index is still the same by then.
    void fillMetadataCache();
    // Drops a fill under way (its reading stops at the next file).
    void cancelMetadataFill();

Q_SIGNALS:
    void indexedFilesChanged();
    void isIndexingChanged(bool indexing);
    void metadataCacheChanged();
    // A fill ended and its facts were taken (tests and benchmarks wait for it).
    void metadataFillFinished();

private:
    // Entry numbers of the matches, best first, at most `limit` (all when negative).
    std::vector<qsizetype> rankedMatches(const QString &query, qsizetype limit) const;
    void setIndexing(bool indexing);

    SearchIndex m_index;
    bool m_isIndexing = false;
    // Bumped by every index replacement.
    quint64 m_indexGeneration = 0;
    QHash<QString, FileMetadata> m_metadataCache;
    std::vector<SearchFacts::Entry> m_factEntries;
    // The last fill's reads, for reuse by the next.
    QHash<FileCacheKey, std::optional<FileMetadata>> m_factsByKey;
    // A fill reads on while it holds the current ticket.
    std::shared_ptr<std::atomic<quint64>> m_fillTicket = std::make_shared<std::atomic<quint64>>(0);
    QThreadPool m_factsPool;
};
