/*
 * Checks PathBreadcrumb's splitting of a path into folders and how it fits them into a narrow
 * width. The data-driven test feeds pathComponents paths from deep to empty. The layout test sets
 * a path of long folder names, resizes the holding widget and checks which buttons stay visible
 * and that none crosses the crumb's right edge.
 */
#include "views/explorer/PathBreadcrumb.h"

#include <QHBoxLayout>
#include <QToolButton>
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
        // Six folders yield only the last four prefixes, while the four- and two-folder rows below
        // get all of theirs.
        QTest::newRow("deep") << "/home/a/b/c/d/e"
                              << QStringList{"/home/a/b", "/home/a/b/c", "/home/a/b/c/d", "/home/a/b/c/d/e"};
        QTest::newRow("two") << "/home/a" << QStringList{"/home", "/home/a"};
        QTest::newRow("four") << "/a/b/c/d" << QStringList{"/a", "/a/b", "/a/b/c", "/a/b/c/d"};
        // Root and empty paths have no folders to offer.
        QTest::newRow("root") << "/" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        // A relative path gives prefixes without a leading slash and must terminate.
        QTest::newRow("relative never loops") << "a/b" << QStringList{"a", "a/b"};
    }
    void breadcrumbComponents()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        QCOMPARE(PathBreadcrumb::pathComponents(path), expected);
    }

    // Within its width the chain shows the folder and as many of its
    // ancestors as fit, "…" for the rest; the folder's own name is elided
    // when even it alone is too long.
    void longPathsElideTheirLeadingFolders()
    {
        QWidget holder;
        auto *layout = new QHBoxLayout(&holder);
        auto *crumb = new PathBreadcrumb(&holder);
        layout->addWidget(crumb);
        // The last folder name, 12 chars, is short, so its button still fits whole at 500 px while
        // its 50-char ancestors do not.
        const QString a(50, u'a'), b(50, u'b'), c(50, u'c'), d(12, u'd');
        crumb->setPath("/" + a + "/" + b + "/" + c + "/" + d);
        // The small minimum size hint means the crumb does not force its window wide.
        QVERIFY(holder.minimumSizeHint().width() < 100);
        holder.resize(2000, 40);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        // At 2000 px every button fits.
        QTRY_COMPARE(crumb->hiddenCount(), 0);

        holder.resize(500, 40);
        QTRY_VERIFY(crumb->hiddenCount() > 0);
        const QList<QToolButton *> buttons = crumb->buttons();
        // The leading folder is hidden first, and the current folder stays visible with its full
        // name.
        QVERIFY(!buttons.first()->isVisible());
        QVERIFY(buttons.last()->isVisible());
        QCOMPARE(buttons.last()->text(), d);
        int right = 0;
        for (QToolButton *button : buttons)
            if (button->isVisible())
                right = std::max(right, button->geometry().right());
        // No visible button goes past the crumb's right edge.
        QVERIFY(right <= crumb->width());

        crumb->setPath("/" + a + "/" + QString(300, u'e'));
        holder.resize(300, 40);
        // A 300-char last folder is too long even alone at 300 px, so its text is elided with
        // U+2026.
        QTRY_VERIFY(crumb->buttons().last()->text().contains(QChar(0x2026)));
        QVERIFY(crumb->buttons().last()->geometry().right() <= crumb->width());
    }
};

QTEST_MAIN(PathBreadcrumbTest)
#include "tst_pathbreadcrumb.moc"
