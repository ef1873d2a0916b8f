/*
 * Each test builds the preferences window, or a single tab, against the shared UserDefaults store,
 * then works its widgets and reads the store directly to see what was written. Before every test,
 * init removes the six preference keys, so the tabs start from their defaults. The templates test
 * goes through AppState's TemplateService and checks the result against a second service reading
 * the same stored key. The data-driven test seeds one bad value per row before the window is
 * built.
 */
#include "platform/UserDefaults.h"
#include "state/AppState.h"
#include "views/preferences/AppearancePreferencesView.h"
#include "views/preferences/BehaviorPreferencesView.h"
#include "views/preferences/GeneralPreferencesView.h"
#include "views/preferences/PreferencesView.h"
#include "views/preferences/StoredPreference.h"
#include "views/preferences/TemplatePreferencesView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <limits>

// The Settings window's own tabs: defaults on a fresh installation, values
// written as they change, only the slider's steps stored, and wrong stored
// values shown as defaults without writing anything.
class PreferencesViewTest : public QObject
{
    Q_OBJECT
private:
    // The keys that init clears and that the fresh-installation test expects to be absent; a
    // preference left out here would carry a value written by one test into the next.
    static QStringList keys()
    {
        return {StoredPreference::defaultViewModeKey, StoredPreference::defaultFileTypeFilterKey,
                StoredPreference::showHiddenFilesKey, StoredPreference::confirmDeleteKey,
                StoredPreference::thumbnailSizeKey,   StoredPreference::defaultDragOperationKey};
    }

private Q_SLOTS:
    void init()
    {
        // QtTest calls init before each test function, so every test starts with none of these
        // keys stored and sees defaults.
        for (const QString &key : keys())
            UserDefaults::store().remove(key);
    }

    void templatesTabCountsAndResets()
    {
        AppState appState;
        PreferencesView view(appState);
        // Templates is the fourth tab, after General, Appearance and Behavior, whose order the
        // next test checks.
        QCOMPARE(view.tabs()->tabText(3), QStringLiteral("Templates"));
        auto *templates = view.findChild<TemplatePreferencesView *>();
        QVERIFY(templates);
        // Removing the first template turns 6, 4, 5 into 5, 3, 5, so that template is counted in
        // the first two numbers and not in the third.
        QCOMPARE(templates->counts(), (QStringList{"6", "4", "5"}));
        TemplateService &service = appState.templateService();
        service.removeTemplate(service.templates().first().id);
        QCOMPARE(templates->counts(), (QStringList{"5", "3", "5"}));
        const QUuid old = service.templates().first().id;
        // After reset the first template's id differs from the one that was first before, so reset
        // builds new entries instead of keeping the ones that survived the removal.
        templates->resetTemplates();
        QCOMPARE(templates->counts(), (QStringList{"6", "4", "5"}));
        QVERIFY(service.templates().first().id != old);
        // A second service reading the same key sees the same list, so the reset was stored and
        // not only held in memory.
        QCOMPARE(TemplateService(QStringLiteral("savedTemplatesV2")).templates(), service.templates());
    }

    void freshInstallationShowsDefaultsAndWritesNothing()
    {
        AppState appState;
        PreferencesView view(appState);
        QCOMPARE(view.height(), 600);
        // Width is at least 500 and grows to the tab bar's size hint when that is wider.
        QCOMPARE(view.width(), qMax(500, view.tabs()->tabBar()->sizeHint().width()));
        QCOMPARE(view.tabs()->tabText(0), QStringLiteral("General"));
        QCOMPARE(view.tabs()->tabText(1), QStringLiteral("Appearance"));
        QCOMPARE(view.tabs()->tabText(2), QStringLiteral("Behavior"));
        auto *general = view.findChild<GeneralPreferencesView *>();
        QCOMPARE(general->viewModePicker()->currentText(), QStringLiteral("Grid"));
        QCOMPARE(general->fileFilterPicker()->currentText(), QStringLiteral("All Files"));
        QVERIFY(!general->showHiddenFilesToggle()->isChecked());
        QVERIFY(general->confirmDeleteToggle()->isChecked());
        auto *appearance = view.findChild<AppearancePreferencesView *>();
        QCOMPARE(appearance->sizeText()->text(), QStringLiteral("120px"));
        QCOMPARE(appearance->previewSquare()->size(), QSize(120, 120));
        auto *behavior = view.findChild<BehaviorPreferencesView *>();
        QCOMPARE(behavior->dragOperationPicker()->currentText(), QStringLiteral("Copy"));
        // Showing defaults must not write them: every key is still absent after the window was
        // built.
        for (const QString &key : keys())
            QVERIFY2(!UserDefaults::store().contains(key), qPrintable(key));
    }

    void changesAreStoredAtOnce()
    {
        GeneralPreferencesView general;
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // test emits it by hand; index 2 is stored as "combined".
        general.fileFilterPicker()->setCurrentIndex(2);
        Q_EMIT general.fileFilterPicker()->activated(2);
        // The toggles need no manual signal, so they store from a signal that setChecked itself
        // emits.
        general.showHiddenFilesToggle()->setChecked(true);
        general.confirmDeleteToggle()->setChecked(false);
        QCOMPARE(UserDefaults::store().value(StoredPreference::defaultFileTypeFilterKey).toString(),
                 QStringLiteral("combined"));
        QCOMPARE(UserDefaults::store().value(StoredPreference::showHiddenFilesKey).toBool(), true);
        QCOMPARE(UserDefaults::store().value(StoredPreference::confirmDeleteKey).toBool(), false);

        // A new window shows what was stored, also once the file was read back as text.
        UserDefaults::store().sync();
        // A view built after the store was synced reads the values back: "combined" is shown as
        // its label, and both toggles keep their new states.
        GeneralPreferencesView again;
        QCOMPARE(again.fileFilterPicker()->currentText(), QStringLiteral("Combined (RAW+Photo)"));
        QVERIFY(again.showHiddenFilesToggle()->isChecked());
        QVERIFY(!again.confirmDeleteToggle()->isChecked());
    }

    void sliderStoresOnlyItsSteps()
    {
        AppearancePreferencesView appearance;
        QSlider *slider = appearance.slider();
        QList<double> stored;
        // Visits every slider position in order; each setValue should leave one step value in the
        // store.
        for (int position = slider->minimum(); position <= slider->maximum(); ++position) {
            slider->setValue(position);
            stored.append(UserDefaults::store().value(StoredPreference::thumbnailSizeKey).toDouble());
        }
        QCOMPARE(stored.first(), 80.0);
        QCOMPARE(stored.last(), 200.0);
        // 13 positions from 80 to 200 with a step of 10: (200 - 80) / 10 + 1 = 13.
        QCOMPARE(stored.size(), 13);
        for (qsizetype i = 1; i < stored.size(); ++i)
            QCOMPARE(stored.at(i) - stored.at(i - 1), 10.0);
        // The last position set was the maximum, so the label and preview show 200.
        QCOMPARE(appearance.sizeText()->text(), QStringLiteral("200px"));
        QCOMPARE(appearance.previewSquare()->size(), QSize(200, 200));
    }

    // Each row stores one bad value under one key: a non-finite or textual size, an unknown view
    // mode, a text where a toggle is expected, or a number where a drag operation is expected.
    // Whatever the key, all four widgets checked below must show their defaults.
    void wrongStoredValuesShowDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("size not finite") << StoredPreference::thumbnailSizeKey
                                         << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("size text") << StoredPreference::thumbnailSizeKey << QVariant(QStringLiteral("big"));
        QTest::newRow("unknown view mode") << StoredPreference::defaultViewModeKey << QVariant(QStringLiteral("cover"));
        QTest::newRow("toggle of another type")
            << StoredPreference::confirmDeleteKey << QVariant(QStringLiteral("maybe"));
        QTest::newRow("drag operation number") << StoredPreference::defaultDragOperationKey << QVariant(3);
    }
    void wrongStoredValuesShowDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        // Written before the window exists, so the tabs read it while they are built.
        UserDefaults::store().setValue(key, value);
        AppState appState;
        PreferencesView view(appState);
        QCOMPARE(view.findChild<AppearancePreferencesView *>()->sizeText()->text(), QStringLiteral("120px"));
        QCOMPARE(view.findChild<GeneralPreferencesView *>()->viewModePicker()->currentText(), QStringLiteral("Grid"));
        QVERIFY(view.findChild<GeneralPreferencesView *>()->confirmDeleteToggle()->isChecked());
        QCOMPARE(view.findChild<BehaviorPreferencesView *>()->dragOperationPicker()->currentText(),
                 QStringLiteral("Copy"));
        // Showing wrote nothing back.
        const QVariant after = UserDefaults::store().value(key);
        // Compared as text so that the NaN row can match itself, since NaN never equals NaN as a
        // double.
        QCOMPARE(after.toString(), value.toString());
    }

    void shortcutListUsesLinuxKeys()
    {
        // Pairs of key text and description; only the keys are compared, in their listed order.
        const auto shortcuts = BehaviorPreferencesView::shortcuts();
        QStringList keys;
        for (const auto &[key, description] : shortcuts)
            keys.append(key);
        QCOMPARE(keys, (QStringList{"Ctrl+K", "Ctrl+C", "Ctrl+V", "Delete", "Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+A", "F2"}));
        BehaviorPreferencesView behavior;
        // The note is found by its object name, not by its position in the layout.
        QCOMPARE(behavior.findChild<QLabel *>(QStringLiteral("dragNote"))->text(),
                 QStringLiteral("Hold Shift while dragging to perform the opposite operation"));
    }
};

QTEST_MAIN(PreferencesViewTest)
#include "tst_preferencesview.moc"
