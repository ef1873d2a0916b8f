#pragma once

#include "models/DisplayItem.h"
#include "models/FilePair.h"
#include "models/FileTypeFilter.h"

#include <QList>
#include <QObject>

#include <utility>
#include <vector>

class MetadataService;

// Finds the RAW+photo pairs a camera writes under one base name and turns a
// listing into the display items of an explorer pane: in the `combined`
// filter a pair becomes one item, and the items are put in display order
// (folders first, then by name). Pairing works photo by photo: each photo
// takes the RAW file of its exact base name, or failing that of its
// normalised base name (RAW suffix dropped, letter case ignored), and every
// file is in at most one pair.
//
// The operations depend only on their arguments and hold no locks; the
// service is used from the UI thread but could pair on any thread.
class PairingService : public QObject
{
    Q_OBJECT
public:
    explicit PairingService(QObject *parent = nullptr);

    // Set once by the application state after both services exist; no
    // operation here reads it.
    void setMetadataService(MetadataService *service) { m_metadataService = service; }
    MetadataService *metadataService() const { return m_metadataService; }

    // Pairs in the order of their photos in `items`; only photo and RAW files take part.
    QList<FilePair> findPairs(const QList<FileItem> &items) const;
    // The base name a photo and its RAW file share when they differ only by a
    // RAW suffix or letter case.
    static QString normalizedBaseName(const QString &name);
    // `all` and `photosOnly`: one single per item in input order. `combined`:
    // the pairs, then the other items, sorted into display order.
    QList<DisplayItem> createDisplayItems(const QList<FileItem> &items, FileTypeFilter filter) const;
    // Folders first, then ascending by display name in natural order.
    static bool sortsBefore(const DisplayItem &a, const DisplayItem &b);
    // Stable sort by `sortsBefore`.
    static void sortDisplayItems(QList<DisplayItem> &items);

    // The RAW suffixes, removed in this order, each at most once.
    static const QStringList &rawSuffixes();
    // A file's name without the text from its last "." on.
    static QString baseName(const QString &fileName);

private:
    // (photo, RAW) index pairs into `items`, in photo order.
    static std::vector<std::pair<qsizetype, qsizetype>> pairIndices(const QList<FileItem> &items);

    MetadataService *m_metadataService = nullptr;
};
