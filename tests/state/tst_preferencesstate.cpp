/*
 * Checks how PreferencesState restores and saves four settings, view mode, toolbar style, layout
 * mode and file type filter, each stored as its enum name under a session key. Restoring accepts
 * only an exact-case name, falls back to the default for anything else and writes nothing. After
 * the first event-loop pass every setter rewrites all four keys.
 */
#include "platform/UserDefaults.h"
#include "state/PreferencesState.h"
#include "support/SettingsSnapshot.h"

#include <QtTest>

class PreferencesStateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { clearSettings(); }

    // Even after the event loop has run the defaults stay unwritten, so a first launch leaves the
    // store empty.
    void firstLaunchDefaultsAndNoWrites()
    {
        PreferencesState state;
        QCoreApplication::processEvents();
        QCOMPARE(state.viewMode(), ViewMode::grid);
        QCOMPARE(state.toolbarStyle(), ToolbarStyle::iconAndText);
        QCOMPARE(state.layoutMode(), LayoutMode::dualExplorer);
        QCOMPARE(state.fileTypeFilter(), FileTypeFilter::all);
        QVERIFY(settingsSnapshot().isEmpty());
    }

    // Each row pairs a view value with a layout value; anything but an exact name, whether
    // different case, a number, a string list or an empty string, gives the default. The filter
    // key always holds a valid name, so it must be restored in every row whatever happens to the
    // other two.
    void restoresValidTextsAndIgnoresOthers_data()
    {
        QTest::addColumn<QVariant>("viewMode");
        QTest::addColumn<QVariant>("layoutMode");
        QTest::addColumn<ViewMode>("expectedView");
        QTest::addColumn<LayoutMode>("expectedLayout");
        QTest::newRow("valid") << QVariant(QStringLiteral("list")) << QVariant(QStringLiteral("previewExplorerLeft"))
                               << ViewMode::list << LayoutMode::previewExplorerLeft;
        QTest::newRow("wrong case") << QVariant(QStringLiteral("Grid")) << QVariant(QStringLiteral("DualExplorer"))
                                    << ViewMode::grid << LayoutMode::dualExplorer;
        QTest::newRow("wrong type") << QVariant(3) << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")})
                                    << ViewMode::grid << LayoutMode::dualExplorer;
        QTest::newRow("empty") << QVariant(QString()) << QVariant(QString()) << ViewMode::grid
                               << LayoutMode::dualExplorer;
    }
    void restoresValidTextsAndIgnoresOthers()
    {
        QFETCH(QVariant, viewMode);
        QFETCH(QVariant, layoutMode);
        QFETCH(ViewMode, expectedView);
        QFETCH(LayoutMode, expectedLayout);
        QSettings &store = UserDefaults::store();
        store.setValue(QStringLiteral("sessionViewMode"), viewMode);
        store.setValue(QStringLiteral("sessionLayoutMode"), layoutMode);
        store.setValue(QStringLiteral("sessionFileTypeFilter"), QStringLiteral("combined"));
        const auto before = settingsSnapshot();
        PreferencesState state;
        QCOMPARE(state.viewMode(), expectedView);
        QCOMPARE(state.layoutMode(), expectedLayout);
        QCOMPARE(state.fileTypeFilter(), FileTypeFilter::combined);
        // Rejected values are left in the store as they were, neither removed nor replaced by
        // defaults.
        QCOMPARE(settingsSnapshot(), before);
    }

    // Changing only the filter writes the other three keys with their current values, and a later
    // assignment of an unchanged layout still writes all four keys into an emptied store.
    void everyAssignmentRewritesAllFourKeys()
    {
        PreferencesState state;
        QCoreApplication::processEvents();
        state.setFileTypeFilter(FileTypeFilter::photosOnly);
        QSettings &store = UserDefaults::store();
        QCOMPARE(store.value(QStringLiteral("sessionFileTypeFilter")).toString(), QStringLiteral("photosOnly"));
        QCOMPARE(store.value(QStringLiteral("sessionViewMode")).toString(), QStringLiteral("grid"));
        QCOMPARE(store.value(QStringLiteral("sessionToolbarStyle")).toString(), QStringLiteral("iconAndText"));
        QCOMPARE(store.value(QStringLiteral("sessionLayoutMode")).toString(), QStringLiteral("dualExplorer"));

        clearSettings();
        state.setLayoutMode(LayoutMode::dualExplorer); // the same value still saves
        QCOMPARE(settingsSnapshot().size(), 4);
    }

    // The processEvents call must come before the setters, since during initialising they would
    // save nothing and the second object would restore defaults.
    void valuesSurviveARestart()
    {
        {
            PreferencesState state;
            QCoreApplication::processEvents();
            state.setViewMode(ViewMode::list);
            state.setToolbarStyle(ToolbarStyle::iconOnly);
            state.setLayoutMode(LayoutMode::explorerPreviewRight);
            state.setFileTypeFilter(FileTypeFilter::combined);
        }
        PreferencesState state;
        QCOMPARE(state.viewMode(), ViewMode::list);
        QCOMPARE(state.toolbarStyle(), ToolbarStyle::iconOnly);
        QCOMPARE(state.layoutMode(), LayoutMode::explorerPreviewRight);
        QCOMPARE(state.fileTypeFilter(), FileTypeFilter::combined);
    }
};

QTEST_GUILESS_MAIN(PreferencesStateTest)
#include "tst_preferencesstate.moc"
