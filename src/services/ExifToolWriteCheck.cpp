#include "services/ExifToolWriteCheck.h"

#include <QRegularExpression>

namespace ExifToolWriteCheck {
namespace {

struct Assignment
{
    QString tag;
    QString value;
};

// The "-TAG=VALUE" assignments of a command ("-TAG+=..." shifts count as
// assignments with a value).
QList<Assignment> assignmentsOf(const QStringList &arguments)
{
    static const QRegularExpression form(QStringLiteral("^-([A-Za-z0-9_:-]+?)[-+]?=(.*)\\z"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QList<Assignment> assignments;
    for (const QString &argument : arguments) {
        const QRegularExpressionMatch match = form.match(argument);
        if (match.hasMatch())
            assignments.append({match.captured(1), match.captured(2)});
    }
    return assignments;
}

// The count before `label` in exiftool's summary ("    1 image files updated").
int summaryCount(const QString &text, const QString &label)
{
    const QRegularExpression line(QStringLiteral("(\\d+) image files? ") + label);
    const QRegularExpressionMatch match = line.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The whole text of every assignment to the cut IPTC tag also goes to XMP in
// the same command.
bool keptWholeInXmp(const QString &iptcTag, const QList<Assignment> &assignments)
{
    bool any = false;
    for (const Assignment &iptc : assignments) {
        if (iptc.tag.compare(iptcTag, Qt::CaseInsensitive) != 0)
            continue;
        any = true;
        bool found = false;
        for (const Assignment &xmp : assignments)
            found = found || (xmp.tag.startsWith(QLatin1String("XMP"), Qt::CaseInsensitive) && xmp.value == iptc.value);
        if (!found)
            return false;
    }
    return any;
}

} // namespace

std::optional<QString> failure(const ProcessResult &result, const QStringList &arguments)
{
    const QString out = result.output.value_or(QString());
    const QString err = result.error.value_or(QString());
    const QList<Assignment> assignments = assignmentsOf(arguments);

    static const QRegularExpression truncated(QStringLiteral("^Warning: \\[minor\\] (\\S+) exceeds length limit"),
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList failures;
    for (const QString &rawLine : err.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (!line.startsWith(QLatin1String("Warning:")))
            continue;
        const QRegularExpressionMatch cut = truncated.match(line);
        if (cut.hasMatch()) {
            if (!keptWholeInXmp(cut.captured(1), assignments))
                failures.append(line);
            continue;
        }
        if (!line.startsWith(QLatin1String("Warning: [minor]"), Qt::CaseInsensitive))
            failures.append(line);
    }
    if (!failures.isEmpty())
        return failures.join(u'\n');

    if (summaryCount(out, QStringLiteral("updated")) > 0)
        return std::nullopt;
    // Nothing was written. That is the asked-for result only when the command
    // clears tags the file did not have.
    bool clearsOnly = !assignments.isEmpty();
    for (const Assignment &assignment : assignments)
        clearsOnly = clearsOnly && assignment.value.isEmpty();
    if (clearsOnly && summaryCount(out, QStringLiteral("unchanged")) > 0)
        return std::nullopt;
    const QString said = (err.trimmed() + u'\n' + out.trimmed()).trimmed();
    return said.isEmpty() ? QStringLiteral("No file was updated") : said;
}

} // namespace ExifToolWriteCheck
