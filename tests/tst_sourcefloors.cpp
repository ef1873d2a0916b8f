// The source tree as docs/architecture.md and the README describe it: every
// folder of src/ is a floor of the document, no file includes a header of a
// floor above its own, and the README's layout names every folder.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString sourceRoot()
{
    return qEnvironmentVariable("QUORVELA_SOURCE_DIR");
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The floors in the order the document's table gives them, bottom up: the
// folder named in each row's second cell.
QStringList documentedFloors()
{
    static const QRegularExpression row(QStringLiteral("^\\|[^|]+\\|\\s*`src/([a-z]+)/`\\s*\\|"),
                                        QRegularExpression::MultilineOption);
    QStringList floors;
    auto matches = row.globalMatch(readText(sourceRoot() + QStringLiteral("/docs/architecture.md")));
    while (matches.hasNext())
        floors << matches.next().captured(1);
    return floors;
}

QStringList sourceFolders()
{
    return QDir(sourceRoot() + QStringLiteral("/src")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class SourceFloorsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFolderIsADocumentedFloor()
    {
        const QStringList floors = documentedFloors();
        QVERIFY2(!floors.isEmpty(), "docs/architecture.md has no floor table");
        for (const QString &folder : sourceFolders())
            QVERIFY2(floors.contains(folder), qPrintable(folder + QStringLiteral(" is not a floor of the document")));
    }

    void noFileIncludesAFloorAboveItsOwn()
    {
        const QStringList floors = documentedFloors();
        static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([a-z]+)/"),
                                                QRegularExpression::MultilineOption);
        QStringList upward;
        for (const QString &folder : sourceFolders()) {
            const auto own = floors.indexOf(folder);
            QDirIterator files(sourceRoot() + QStringLiteral("/src/") + folder,
                               {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                auto matches = include.globalMatch(readText(path));
                while (matches.hasNext()) {
                    const QString target = matches.next().captured(1);
                    const auto other = floors.indexOf(target);
                    if (other > own)
                        upward << QDir(sourceRoot()).relativeFilePath(path) + QStringLiteral(" includes ") + target;
                }
            }
        }
        QVERIFY2(upward.isEmpty(), qPrintable(upward.join(QStringLiteral("; "))));
    }

    void readmeNamesEveryFolder()
    {
        const QString readme = readText(sourceRoot() + QStringLiteral("/README.md"));
        const auto layout = readme.indexOf(QStringLiteral("## Layout"));
        QVERIFY2(layout >= 0, "the README has no Layout section");
        const QString section = readme.mid(layout);
        for (const QString &folder : sourceFolders()) {
            const QString name = QStringLiteral("`src/%1/`").arg(folder);
            QVERIFY2(section.contains(name), qPrintable(name + QStringLiteral(" is missing from the README's layout")));
        }
    }
};

QTEST_GUILESS_MAIN(SourceFloorsTest)
#include "tst_sourcefloors.moc"
