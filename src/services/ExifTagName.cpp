#include "services/ExifTagName.h"

#include <QRegularExpression>
#include <QStringList>

namespace ExifTagName {

bool isAllowed(const QString &name)
{
    // \z, not $: "$" also matches before a final newline, and exiftool reads
    // "System:FileName\n" as FileName.
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_-]*(:[A-Za-z0-9_][A-Za-z0-9_-]*)*\\z"));
    static const QStringList fileTags = {QStringLiteral("FileName"), QStringLiteral("Directory"),
                                         QStringLiteral("FilePath"), QStringLiteral("HardLink"),
                                         QStringLiteral("SymLink"),  QStringLiteral("TestName")};
    // The file's owner and mode are no metadata of the photo.
    static const QStringList systemTags = {QStringLiteral("FilePermissions"), QStringLiteral("FileUserID"),
                                           QStringLiteral("FileGroupID")};
    // Tags that read a GPS track file or write a set of other tags.
    static const QStringList geoTags = {QStringLiteral("Geotag"), QStringLiteral("Geosync"), QStringLiteral("Geotime"),
                                        QStringLiteral("Geolocate")};
    // exiftool takes "-NAME=VALUE" for these options before any tag: copy
    // the tags of the file VALUE, or import a CSV or JSON file.
    static const QRegularExpression optionForms(QStringLiteral("^((all|add)?tagsfromfile|csv|j|json)\\z"),
                                                QRegularExpression::CaseInsensitiveOption);
    if (!plain.match(name).hasMatch() || optionForms.match(name).hasMatch())
        return false;
    // exiftool reads a trailing "-" as "delete this value" ("XMP:Title-=x"
    // removes instead of writing), and "all" as every tag of its group
    // ("XMP:all=" wipes the whole XMP block).
    if (name.endsWith(u'-'))
        return false;
    const QString tag = name.section(QLatin1Char(':'), -1);
    if (tag.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        return false;
    return !fileTags.contains(tag, Qt::CaseInsensitive) && !systemTags.contains(tag, Qt::CaseInsensitive) &&
           !geoTags.contains(tag, Qt::CaseInsensitive);
}

bool isIptc(const QString &name)
{
    return name.section(QLatin1Char(':'), 0, 0).compare(QLatin1String("IPTC"), Qt::CaseInsensitive) == 0 &&
           name.contains(QLatin1Char(':'));
}

} // namespace ExifTagName
