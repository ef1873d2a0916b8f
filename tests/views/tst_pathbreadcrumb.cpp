#include "views/explorer/PathBreadcrumb.h"

#include <QtTest>

// The folders a pane's breadcrumb offers for a path.
class PathBreadcrumbTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void breadcrumbComponents_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("deep") << "/home/a/b/c/d/e"
                              << QStringList{"/home/a/b", "/home/a/b/c", "/home/a/b/c/d", "/home/a/b/c/d/e"};
        QTest::newRow("two") << "/home/a" << QStringList{"/home", "/home/a"};
        QTest::newRow("four") << "/a/b/c/d" << QStringList{"/a", "/a/b", "/a/b/c", "/a/b/c/d"};
        QTest::newRow("root") << "/" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("relative never loops") << "a/b" << QStringList{"a", "a/b"};
    }
    void breadcrumbComponents()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        QCOMPARE(PathBreadcrumb::pathComponents(path), expected);
    }
};

QTEST_MAIN(PathBreadcrumbTest)
#include "tst_pathbreadcrumb.moc"
