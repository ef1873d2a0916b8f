/*
 * Builds and reads drag payloads of local files. mimeDataForPaths writes the same paths in several
 * formats and adds the private property-list format, through encodeURLList, only for two or more
 * files. droppedPaths reads them back in priority order: private list, then URLs, then text. It
 * tries the next source only when the previous one produced no usable path, and uniqueInOrder
 * removes empty and repeated entries, keeping the first.
 */
#include "platform/FileDragPayload.h"

#include "platform/LogError.h"

#include <QDir>
#include <QMimeData>
#include <QSet>
#include <QUrl>

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

namespace {
struct PlistFree
{
    // Lets unique_ptr release a libplist node tree with plist_free when it goes out of scope,
    // including on early returns.
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPointer = std::unique_ptr<void, PlistFree>;

// The path of a local file named by a URL string or a path; empty otherwise.
QString localPath(const QString &text, bool pathsAllowed)
{
    // Only text lines allow bare paths, so "/a/../b" becomes "/b". A relative text such as
    // "docs/x" falls through to URL parsing and, being no file URL, gives an empty result.
    if (pathsAllowed && text.startsWith(u'/'))
        return QDir::cleanPath(text);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    // A path without a leading slash is rejected even when it comes from a file URL.
    return path.startsWith(u'/') ? QDir::cleanPath(path) : QString();
}

QStringList uniqueInOrder(const QStringList &paths)
{
    QSet<QString> seen;
    QStringList result;
    for (const QString &path : paths) {
        if (path.isEmpty() || seen.contains(path))
            continue;
        seen.insert(path);
        result.append(path);
    }
    return result;
}
} // namespace

namespace FileDragPayload {

QByteArray encodeURLList(const QStringList &urlStrings)
{
    PlistPointer array(plist_new_array());
    for (const QString &url : urlStrings)
        plist_array_append_item(array.get(), plist_new_string(url.toUtf8().constData()));
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(array.get(), &bytes, &length);
    if (!bytes) {
        QV_LOG_ERROR(QStringLiteral("Failed to serialize URLs: the property list could not be written"),
                     LogCategory::FileManager);
        return {};
    }
    const QByteArray result(bytes, qsizetype(length));
    // The bytes are copied into the QByteArray first, then released with libplist's own free
    // function.
    plist_to_bin_free(bytes);
    return result;
}

std::optional<QStringList> decodeURLList(const QByteArray &bytes)
{
    // Only the binary form: an XML or text property list is not what a pane writes.
    if (!bytes.startsWith("bplist00"))
        return std::nullopt;
    plist_t parsed = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &parsed);
    // On a parse failure the root is null, and the check below returns nullopt.
    PlistPointer root(parsed);
    if (!root || plist_get_node_type(root.get()) != PLIST_ARRAY)
        return std::nullopt;
    QStringList strings;
    const uint32_t count = plist_array_get_size(root.get());
    for (uint32_t i = 0; i < count; ++i) {
        plist_t item = plist_array_get_item(root.get(), i);
        // Non-string items are skipped instead of failing the whole list.
        if (plist_get_node_type(item) != PLIST_STRING)
            continue;
        char *value = nullptr;
        plist_get_string_val(item, &value);
        if (value) {
            strings.append(QString::fromUtf8(value));
            std::free(value);
        }
    }
    return strings;
}

QMimeData *mimeDataForPaths(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    QStringList urlStrings;
    for (const QString &path : paths) {
        const QUrl url = QUrl::fromLocalFile(path);
        urls.append(url);
        urlStrings.append(QString::fromUtf8(url.toEncoded()));
    }
    data->setData(textType, paths.join(u'\n').toUtf8());
    data->setText(paths.join(u'\n'));
    data->setUrls(urls);
    // A single file travels only as text and a URL list. If encoding fails, the payload simply
    // lacks the private format.
    if (paths.size() >= 2) {
        const QByteArray list = encodeURLList(urlStrings);
        if (!list.isEmpty())
            data->setData(privateType, list);
    }
    return data;
}

QStringList droppedPaths(const QMimeData &data)
{
    QStringList paths;
    if (data.hasFormat(privateType))
        if (const std::optional<QStringList> strings = decodeURLList(data.data(privateType)))
            for (const QString &string : *strings)
                paths.append(localPath(string, false));
    // Testing the deduplicated list ignores the empty entries added for rejected strings. So a
    // private list that holds only web URLs still lets the URL list be tried.
    if (uniqueInOrder(paths).isEmpty() && data.hasUrls())
        for (const QUrl &url : data.urls())
            paths.append(url.isLocalFile() ? localPath(url.toString(QUrl::FullyEncoded), false) : QString());
    if (uniqueInOrder(paths).isEmpty()) {
        const QString text = data.hasFormat(textType) ? QString::fromUtf8(data.data(textType)) : data.text();
        for (const QString &line : text.split(u'\n'))
            paths.append(localPath(line, true));
    }
    return uniqueInOrder(paths);
}

} // namespace FileDragPayload
