#include "models/FileType.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace {
const QSet<QString> &rawExtensions()
{
    static const QSet<QString> set{QStringLiteral("cr2"), QStringLiteral("cr3"), QStringLiteral("nef"),
                                   QStringLiteral("arw"), QStringLiteral("orf"), QStringLiteral("raf"),
                                   QStringLiteral("rw2"), QStringLiteral("dng"), QStringLiteral("raw"),
                                   QStringLiteral("srw"), QStringLiteral("pef"), QStringLiteral("x3f")};
    return set;
}

const QSet<QString> &photoExtensions()
{
    static const QSet<QString> set{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("heic"),
                                   QStringLiteral("heif"), QStringLiteral("png"),  QStringLiteral("tiff"),
                                   QStringLiteral("tif"),  QStringLiteral("gif"),  QStringLiteral("bmp"),
                                   QStringLiteral("webp")};
    return set;
}

// An ASCII extension of at most eight characters, lower-cased and packed into
// one number (first character lowest); 0 for any other.
constexpr quint64 packedExtension(std::u16string_view extension)
{
    if (extension.empty() || extension.size() > 8)
        return 0;
    quint64 packed = 0;
    for (size_t i = 0; i < extension.size(); ++i) {
        char16_t c = extension[i];
        if (c == 0 || c >= 0x80)
            return 0;
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        packed |= quint64(c) << (8 * i);
    }
    return packed;
}

// The fixed lists once more, as packed numbers: a listing asks for the type of
// every entry, and comparing numbers spares it a lower-cased copy and two
// hash look-ups per name.
constexpr std::array<quint64, 12> packedRawExtensions{
    packedExtension(u"cr2"), packedExtension(u"cr3"), packedExtension(u"nef"), packedExtension(u"arw"),
    packedExtension(u"orf"), packedExtension(u"raf"), packedExtension(u"rw2"), packedExtension(u"dng"),
    packedExtension(u"raw"), packedExtension(u"srw"), packedExtension(u"pef"), packedExtension(u"x3f")};
constexpr std::array<quint64, 10> packedPhotoExtensions{
    packedExtension(u"jpg"), packedExtension(u"jpeg"), packedExtension(u"heic"), packedExtension(u"heif"),
    packedExtension(u"png"), packedExtension(u"tiff"), packedExtension(u"tif"),  packedExtension(u"gif"),
    packedExtension(u"bmp"), packedExtension(u"webp")};

std::optional<FileType> fixedType(QStringView extension)
{
    const quint64 packed = packedExtension(
        std::u16string_view(reinterpret_cast<const char16_t *>(extension.utf16()), size_t(extension.size())));
    if (packed == 0)
        return std::nullopt;
    if (std::find(packedRawExtensions.begin(), packedRawExtensions.end(), packed) != packedRawExtensions.end())
        return FileType::raw;
    if (std::find(packedPhotoExtensions.begin(), packedPhotoExtensions.end(), packed) != packedPhotoExtensions.end())
        return FileType::photo;
    return std::nullopt;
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
    // asks the same few (.xmp, .mov, .txt) thousands of times. Each thread
    // keeps its own answers: no lock, and the database does not change while
    // the application runs.
    thread_local QHash<QString, FileType> answers;
    const auto known = answers.constFind(extension);
    if (known != answers.constEnd())
        return *known;
    const FileType type = askMimeDatabase(extension);
    // A bound, so odd names (every file its own extension) cannot grow it forever.
    if (answers.size() >= 4096)
        answers.clear();
    answers.insert(extension, type);
    return type;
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
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0)
        if (const std::optional<FileType> fixed = fixedType(QStringView(name).mid(dot + 1)))
            return *fixed;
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
