#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString TestFiles::createFile(const QString &path, const QByteArray &bytes, const QDateTime &mtime)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot create test file %s", qPrintable(path));
    file.write(bytes);
    // Buffered bytes written at close would stamp the file with the current time.
    file.flush();
    if (mtime.isValid())
        file.setFileTime(mtime, QFileDevice::FileModificationTime);
    file.close();
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString TestFiles::createFolder(const QString &path)
{
    QDir().mkpath(path);
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QByteArray TestFiles::readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList TestFiles::entryNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

QString TestFiles::createFolderWith(const QString &path, const QStringList &entries,
                                    const std::function<QByteArray(const QString &name)> &contents)
{
    const QString folder = createFolder(path);
    for (const QString &entry : entries) {
        if (entry.endsWith(u'/'))
            createFolder(folder + u'/' + entry.chopped(1));
        else
            createFile(folder + u'/' + entry, contents(entry));
    }
    return folder;
}
