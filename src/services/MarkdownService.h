#pragma once

#include "models/FileItem.h"
#include "models/FolderMetadata.h"
#include "services/SideFileDocument.h"
#include "utilities/SerialExecutor.h"

#include <QFuture>

#include <functional>
#include <optional>

// A value, or the text of the read or write failure that prevented it.
template <typename T> struct MarkdownResult
{
    T value{};
    std::optional<QString> error;
    bool ok() const { return !error; }
};

// Loads, updates and stores a folder's "index.md" side file, which lists image
// by image the AI analysis, a few image facts and the file's size and time.
//
// A serialised service: every asynchronous operation runs on the service's own
// worker, one at a time, and a whole read-change-write of saveAnalysis is one
// call, so units of a batch that finish together never lose each other's
// entries. Every operation reads the file anew.
//
// A batch saves into one side file hundreds of times, and each save writes
// every entry again. So that a save does not cost a parse and a rewrite of
// the whole document, the service remembers, per side file, the bytes it
// last wrote and what reading them gives, with each entry's section text.
// A save still reads the file: when it holds exactly those bytes, the
// remembered entries stand in for parsing it, and only sections whose entry
// or whose image's size or time changed are made anew; anything else (an
// edit by hand, another writer) is parsed as usual. The file written is
// byte for byte the one a save from a fresh read would write.
//
// The side file is replaced atomically: the new text is written completely to
// ".index.md.tmp" beside it and renamed over "index.md" in one step, so a
// reader sees either the old file or the new one, and a failed write leaves
// the old file as it was.
//
// Writing and reading (generateMarkdown / parseMarkdown) are pure and live in
// MarkdownFormat.cpp. A save changes only the image's entry and the date line:
// text people wrote in the file stays as it is (SideFileDocument).
class MarkdownService
{
public:
    static inline const QString sideFileName = QStringLiteral("index.md");

    MarkdownService();

    QFuture<MarkdownResult<std::optional<FolderMetadata>>> loadFolderMetadata(const QString &folder);
    QFuture<MarkdownResult<bool>> saveAnalysis(const QString &imagePath, const std::optional<AnalysisResult> &analysis,
                                               const std::optional<FileMetadata> &exif, const FileItem &item);
    // False also when the side file cannot be read.
    QFuture<bool> hasAnalysis(const QString &imagePath);
    QFuture<MarkdownResult<std::optional<AnalysisResult>>> getAnalysis(const QString &imagePath);

    // The same operations, run on the calling thread.
    static MarkdownResult<std::optional<FolderMetadata>> loadFolderMetadataNow(const QString &folder);
    static MarkdownResult<bool> saveAnalysisNow(const QString &imagePath, const std::optional<AnalysisResult> &analysis,
                                                const std::optional<FileMetadata> &exif, const FileItem &item);
    static std::optional<AnalysisResult> storedAnalysis(const FolderMetadata &metadata, const QString &imagePath);

    // The whole document; each entry's size and time are read afresh from
    // the disk through `fileItemFor` (FileItem(path) by default).
    static QString generateMarkdown(const FolderMetadata &metadata,
                                    const std::function<FileItem(const QString &)> &fileItemFor = {});
    static QString generateImageSection(const QString &imagePath, const std::optional<AnalysisResult> &analysis,
                                        const std::optional<FileMetadata> &exif, const FileItem &item,
                                        const QStringList &keptExifLines = {});
    // Reads any text; never fails.
    static FolderMetadata parseMarkdown(const QString &text, const QString &folder);
    // One image's entry: the lines after its "## " heading up to the entry's
    // end (without line ends), its closing "---" line not included. The end
    // of the entry completes an analysis as a following "### " line does.
    static ImageEntry readEntry(const QString &name, const QStringList &lines, const QDateTime &now);
    // A heading names an entry only as a single path component, so a side
    // file never makes an entry for a file outside its folder.
    static bool isEntryName(const QString &name);
    // Spaces and tabs only: line ends stay.
    static QString trimSpaces(const QString &text);
    static std::optional<QDateTime> parseDate(const QString &text);
    static qint64 parseFileSize(const QString &text);
    static QString formatDate(const QDateTime &date);
    // Writes `text` to `path` through the temporary file; the error text on failure.
    static std::optional<QString> writeMarkdown(const QString &text, const QString &path);

    // The side file of a folder, and the folder of an image.
    static QString sideFilePath(const QString &folder);
    static QString folderOf(const QString &imagePath);
    // The name an image's section is ordered by: its file name in the
    // composed form, compared by code point (no natural order, case-sensitive).
    static QString sortName(const QString &imagePath);
    // Whether the section of `a` comes before that of `b`, each a (sort name,
    // path) pair: by code point of the sort name (no natural order,
    // case-sensitive), then by path.
    static bool sectionPrecedes(const QPair<QString, QString> &a, const QPair<QString, QString> &b);

private:
    // An entry's section as last written, with the image's facts it shows.
    struct KnownSection
    {
        QString text;
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedMs = 0;
    };
    // What this service last wrote to one side file.
    struct KnownSideFile
    {
        QByteArray bytes;
        // What reading `bytes` gives, file facts aside (the writer takes
        // those from the disk). The entries whose section is remembered read
        // back as themselves: writing them again gives the same text.
        SideFileDocument document;
        QHash<QString, KnownSection> sections;
    };

    MarkdownResult<bool> saveRemembering(const QString &imagePath, const std::optional<AnalysisResult> &analysis,
                                         const std::optional<FileMetadata> &exif, const FileItem &item);
    static std::optional<QString> writeMarkdownBytes(const QByteArray &bytes, const QString &path);
    // The text above the first image's section of a new side file.
    static QString documentHeader(const QDateTime &lastUpdated);
    // (sort name, path) pairs into section order.
    static void sortSections(QList<QPair<QString, QString>> &order);

    // By side file path; touched only on the executor. A few folders at most.
    QHash<QString, KnownSideFile> m_known;
    SerialExecutor m_executor{QStringLiteral("com.quorvela.markdown")};
};
