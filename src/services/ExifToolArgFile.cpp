/*
 * Decides whether exiftool's line-by-line argument reading would pass each argument through
 * unchanged, and writes an argument file that still gives the exact vector when it would not.
 * keepsArgument checks one argument. keepsArguments requires every argument to pass. contents
 * writes kept arguments as plain lines and the others as escaped C-string lines, giving up on the
 * whole list when an escaped argument holds "$" or "@".
 */
#include "services/ExifToolArgFile.h"

#include <QRegularExpression>

namespace ExifToolArgFile {

bool keepsArgument(const QString &argument)
{
    // An empty argument would be a blank line, which is skipped.
    if (argument.isEmpty())
        return false;
    for (const QChar c : argument) {
        if (c == u'\n' || c == u'\r' || c == QChar(0))
            return false;
    }
    if (argument.front().isSpace() || argument.front() == u'#')
        return false;
    // U+2212 is treated like "-", so the control options below are refused in either spelling.
    if (argument.front() == u'-' || argument.front() == QChar(0x2212)) {
        // Options that end or redirect the reading of a command.
        static const QRegularExpression control(QStringLiteral("^(-|\\x{2212})(execute\\d*|stay_open|@)\\z"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (control.match(argument).hasMatch())
            return false;
        // "-TAG=VALUE": white space anywhere before the first "=", or a space
        // right after it, would be taken out.
        const qsizetype equals = argument.indexOf(u'=');
        // Only "-" arguments are checked for "=": "-Title= x" is refused for the space after "=",
        // while "-Title=x" is kept.
        if (equals > 0) {
            for (qsizetype i = 0; i < equals; ++i) {
                if (argument.at(i).isSpace())
                    return false;
            }
            if (equals + 1 < argument.size() && argument.at(equals + 1).isSpace())
                return false;
        }
    }
    return true;
}

bool keepsArguments(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (!keepsArgument(argument))
            return false;
    }
    return true;
}

std::optional<QByteArray> contents(const QStringList &arguments)
{
    QByteArray file;
    for (const QString &argument : arguments) {
        if (keepsArgument(argument)) {
            file += argument.toUtf8() + '\n';
            continue;
        }
        // One argument with no faithful line makes the whole file impossible.
        if (argument.contains(u'$') || argument.contains(u'@'))
            return std::nullopt;
        QString escaped;
        escaped.reserve(argument.size() + 16);
        for (const QChar c : argument) {
            // Backslash is escaped too, so a literal "\n" in the text is not read back as a line
            // break. For example, " x" becomes "#[CSTR] x".
            if (c == u'\\')
                escaped += QLatin1String("\\\\");
            else if (c == u'\n')
                escaped += QLatin1String("\\n");
            else if (c == u'\r')
                escaped += QLatin1String("\\r");
            else
                escaped += c;
        }
        file += "#[CSTR]" + escaped.toUtf8() + '\n';
    }
    return file;
}

} // namespace ExifToolArgFile
