#include "models/FileType.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

namespace {
// The fixed lists, in one place: the sets of names and the packed values
// below are both made from them.
constexpr std::string_view rawExtensionNames[] = {"cr2", "cr3", "nef", "arw", "orf", "raf",
                                                  "rw2", "dng", "raw", "srw", "pef", "x3f"};
constexpr std::string_view photoExtensionNames[] = {"jpg",  "jpeg", "heic", "heif", "png",
                                                    "tiff", "tif",  "gif",  "bmp",  "webp"};

template <size_t N> QSet<QString> extensionSet(const std::string_view (&names)[N])
{
    QSet<QString> set;
    for (std::string_view name : names)
        set.insert(QString::fromLatin1(name.data(), qsizetype(name.size())));
    return set;
}

const QSet<QString> &rawExtensions()
{
    static const QSet<QString> set = extensionSet(rawExtensionNames);
    return set;
}

const QSet<QString> &photoExtensions()
{
    static const QSet<QString> set = extensionSet(photoExtensionNames);
    return set;
}

// Remembers `ask`'s answer for `key` in a thread's own table: no lock, and
// the MIME database does not change while the application runs. A bound, so
// odd names (every file its own extension) cannot grow it forever.
template <typename Key, typename Ask> FileType remembered(QHash<Key, FileType> &answers, const Key &key, Ask ask)
{
    const auto known = answers.constFind(key);
    if (known != answers.constEnd())
        return *known;
    const FileType type = ask();
    if (answers.size() >= 4096)
        answers.clear();
    answers.insert(key, type);
    return type;
}

QString lowerExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

FileType askMimeDatabase(const QString &extension)
{
    static const QMimeDatabase database;
    const QMimeType mime = database.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
    if (!mime.isValid() || mime.isDefault())
        return FileType::other;
    // Camera RAW formats all derive from image/x-dcraw in shared-mime-info; test
    // that first because some (DNG) also derive from image/tiff.
    if (mime.inherits(QStringLiteral("image/x-dcraw")))
        return FileType::raw;
    if (mime.name().startsWith(QLatin1String("image/")))
        return FileType::photo;
    return FileType::other;
}

FileType typeFromMimeDatabase(const QString &extension)
{
    if (extension.isEmpty())
        return FileType::other;
    // The MIME database costs about 15 microseconds a question, and a folder
    // asks the same few (.xmp, .mov, .txt) thousands of times.
    thread_local QHash<QString, FileType> answers;
    return remembered(answers, extension, [&] { return askMimeDatabase(extension); });
}

// An extension of up to eight ASCII characters, lower-cased and packed into
// one integer (0 when the name has none or another kind): nearly every file
// of a camera folder has one, and the type of such a name is found without
// making a string or hashing one.
using PackedExtension = quint64;

constexpr PackedExtension pack(std::string_view lowerExtension)
{
    PackedExtension packed = 0;
    for (char c : lowerExtension)
        packed = (packed << 8) | uchar(c);
    return packed;
}

PackedExtension packedExtension(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || name.size() - dot - 1 > 8 || dot + 1 == name.size())
        return 0;
    PackedExtension packed = 0;
    for (QChar c : name.sliced(dot + 1)) {
        const char16_t u = c.unicode();
        // A NUL would make "ab" and "\0ab" one value; any other byte is kept.
        if (u == 0 || u >= 0x80)
            return 0;
        packed = (packed << 8) | (u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
    }
    return packed;
}

template <size_t N> constexpr std::array<PackedExtension, N> packedAll(const std::string_view (&names)[N])
{
    std::array<PackedExtension, N> packed{};
    for (size_t i = 0; i < N; ++i)
        packed[i] = pack(names[i]);
    return packed;
}

constexpr auto packedRawExtensions = packedAll(rawExtensionNames);
constexpr auto packedPhotoExtensions = packedAll(photoExtensionNames);

// The answer for a packed extension: the fixed lists, then the MIME
// database's answer kept per thread as in typeFromMimeDatabase.
FileType typeOfPackedExtension(PackedExtension packed, QStringView name)
{
    if (std::find(std::begin(packedRawExtensions), std::end(packedRawExtensions), packed) !=
        std::end(packedRawExtensions))
        return FileType::raw;
    if (std::find(std::begin(packedPhotoExtensions), std::end(packedPhotoExtensions), packed) !=
        std::end(packedPhotoExtensions))
        return FileType::photo;
    thread_local QHash<PackedExtension, FileType> answers;
    return remembered(answers, packed,
                      [&] { return askMimeDatabase(name.sliced(name.lastIndexOf(u'.') + 1).toString().toLower()); });
}
} // namespace

QString fileTypeName(FileType type)
{
    switch (type) {
    case FileType::directory:
        return QStringLiteral("directory");
    case FileType::photo:
        return QStringLiteral("photo");
    case FileType::raw:
        return QStringLiteral("raw");
    case FileType::other:
        return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

std::optional<FileType> fileTypeFromName(const QString &name)
{
    for (FileType type : {FileType::directory, FileType::photo, FileType::raw, FileType::other})
        if (fileTypeName(type) == name)
            return type;
    return std::nullopt;
}

bool isImage(FileType type)
{
    return type == FileType::photo || type == FileType::raw;
}

bool isRawExtension(const QString &lowerCaseExtension)
{
    return rawExtensions().contains(lowerCaseExtension);
}

bool isPhotoExtension(const QString &lowerCaseExtension)
{
    return photoExtensions().contains(lowerCaseExtension);
}

FileType detectFileType(const QString &name, bool isDirectory)
{
    if (isDirectory)
        return FileType::directory;
    if (const PackedExtension packed = packedExtension(name))
        return typeOfPackedExtension(packed, name);
    const QString extension = lowerExtension(name);
    if (rawExtensions().contains(extension))
        return FileType::raw;
    if (photoExtensions().contains(extension))
        return FileType::photo;
    return typeFromMimeDatabase(extension);
}

FileType detectFileType(const QString &path)
{
    const QFileInfo info(path);
    return detectFileType(info.fileName(), info.isDir());
}

QString fileTypeSymbol(FileType type)
{
    switch (type) {
    case FileType::directory:
        return QStringLiteral("folder.fill");
    case FileType::photo:
        return QStringLiteral("photo");
    case FileType::raw:
        return QStringLiteral("camera.aperture");
    case FileType::other:
        break;
    }
    return QStringLiteral("doc");
}
