/*
 * Formats the facts of a display item and its metadata as the texts the information sheet shows. A
 * size or date that cannot be given shows as "--", and a missing metadata fact gives an empty
 * text.
 */
#include "metadata/FileInfoText.h"

#include "platform/DateFormat.h"

#include <QFileInfo>
#include <QLocale>

namespace FileInfoText {

namespace {
const QString noValue = QStringLiteral("--");

QString extensionText(const FileItem &file)
{
    // Takes the upper-cased part after the last dot of the name, or of the path when the name is
    // empty: "IMG_1.cr3" gives "CR3", and a name without a dot gives an empty text.
    return QFileInfo(file.name.isEmpty() ? file.path : file.name).suffix().toUpper();
}

QString fileSizeText(const FileItem &file)
{
    return file.isDirectory ? noValue : byteCountText(file.size);
}
} // namespace

QString byteCountText(qint64 bytes)
{
    // Uses SI units with one decimal: 1500 bytes read "1.5 kB" in an English locale.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString kindText(const DisplayItem &item)
{
    // Only a single folder is "Folder". Otherwise the primary file decides, as in "RAW Image
    // (CR3)" or "Photo (JPG)", and other types show the bare extension.
    if (const FileItem *single = item.singleItem(); single && single->isDirectory)
        return QStringLiteral("Folder");
    const FileItem &primary = item.primaryFile();
    const QString extension = extensionText(primary);
    switch (primary.fileType) {
    case FileType::raw:
        return QStringLiteral("RAW Image (") + extension + QLatin1Char(')');
    case FileType::photo:
        return QStringLiteral("Photo (") + extension + QLatin1Char(')');
    case FileType::directory:
    case FileType::other:
        break;
    }
    return extension;
}

QString sizeText(const DisplayItem &item)
{
    if (const FileItem *single = item.singleItem())
        return fileSizeText(*single);
    // For several files the total leaves out folders: files of 2,000,000 and 25,000,000 bytes give
    // "27.0 MB total (a.jpg: 2.0 MB, a.cr3: 25.0 MB)".
    qint64 total = 0;
    QStringList parts;
    for (const FileItem &file : item.files()) {
        if (!file.isDirectory)
            total += file.size;
        parts.append(file.name + QStringLiteral(": ") + fileSizeText(file));
    }
    return byteCountText(total) + QStringLiteral(" total (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString fileDateText(const DisplayItem &item)
{
    const QList<FileItem> files = item.files();
    if (files.isEmpty())
        return noValue;
    // The date is the first listed file's birth time, read from disk at each call; a missing file,
    // or a file system without birth times, gives "--".
    const QFileInfo info(files.first().path);
    if (!info.exists())
        return noValue;
    const QDateTime birth = info.birthTime();
    if (!birth.isValid())
        return noValue;
    return DateFormat::format(birth, DateFormat::Style::longStyle, DateFormat::Style::medium);
}

QString locationText(const DisplayItem &item)
{
    return QFileInfo(item.primaryFile().path).path();
}

QString typeBadgeText(FileType type)
{
    QString name = fileTypeName(type);
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    return name;
}

QString dimensionsText(const FileMetadata &metadata)
{
    if (!metadata.width || !metadata.height)
        return {};
    return QString::number(*metadata.width) + QStringLiteral(" \u00D7 ") + QString::number(*metadata.height) +
           QStringLiteral(" pixels");
}

QString dateTakenText(const FileMetadata &metadata)
{
    if (!metadata.dateTaken)
        return {};
    return DateFormat::format(*metadata.dateTaken, DateFormat::Style::longStyle, DateFormat::Style::medium);
}

QString apertureText(double fNumber)
{
    // Shows one decimal: 5.6 gives "f/5.6" and 4 gives "f/4.0". Focal lengths below round to whole
    // millimetres, so 35.4 gives "35 mm".
    return QString::asprintf("f/%.1f", fNumber);
}

QString focalLengthText(double millimetres)
{
    return QString::asprintf("%.0f mm", millimetres);
}

bool hasCameraFacts(const FileMetadata &metadata)
{
    return metadata.cameraMake || metadata.cameraModel;
}

bool hasExposureFacts(const FileMetadata &metadata)
{
    return metadata.iso || metadata.aperture || metadata.shutterSpeed || metadata.focalLength;
}

} // namespace FileInfoText
