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
    if (!plain.match(name).hasMatch())
        return false;
    // exiftool reads a trailing "-" as "delete this value" ("XMP:Title-=x"
    // removes instead of writing), and "all" as every tag of its group
    // ("XMP:all=" wipes the whole XMP block).
    if (name.endsWith(u'-'))
        return false;
    const QString tag = name.section(QLatin1Char(':'), -1);
    if (tag.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        return false;
    return !fileTags.contains(tag, Qt::CaseInsensitive);
}

bool isIptc(const QString &name)
{
    return name.section(QLatin1Char(':'), 0, 0).compare(QLatin1String("IPTC"), Qt::CaseInsensitive) == 0 &&
           name.contains(QLatin1Char(':'));
}

} // namespace ExifTagName
