/*
 * Checks the per-pane selection state, the tracker that maps selected files to group ids, the
 * name-to-enumeration parsers and the modal state's change signal. Each slot builds its own
 * objects, so no state passes between slots. FileItem values come from the file() helper, and the
 * tracker is fed explicit path-to-id maps. Every step checks what a caller sees afterwards: a
 * selection, its totals, the emitted sets of changed ids, and signal counts.
 */
#include "state/SelectionState.h"
#include "state/SelectionTracker.h"
#include "state/UIModalState.h"

#include <QtTest>

namespace {
// Each call makes a fresh random id, so two calls with one name give items with the same path and
// name but different ids.
FileItem file(const QString &name)
{
    FileItem item;
    item.id = QUuid::createUuid();
    item.path = QStringLiteral("/p/") + name;
    item.name = name;
    item.fileType = detectFileType(name, false);
    return item;
}
} // namespace

class SelectionStateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The selection stored for the left pane shows up as the current selection only while the left
    // pane is active; switching to the right pane gives its empty selection.
    void currentSelectionFollowsTheActivePane()
    {
        SelectionState state;
        state.setLeftPaneSelection({file(QStringLiteral("a.jpg"))});
        QCOMPARE(state.currentSelection().size(), 1);
        state.setActivePane(PaneIdentifier::right);
        QVERIFY(state.currentSelection().isEmpty());
        // A fresh listing's item with another id still matches the selection.
        QVERIFY(state.leftPaneSelection().contains(file(QStringLiteral("a.jpg"))));
    }

    // The counts kept beside each pane's selection always equal a fresh
    // count, whatever the changes name: files already in or not in the
    // selection, a file twice, folders, a whole new selection.
    void totalsFollowEveryChange()
    {
        SelectionState state;
        FileItem folder = file(QStringLiteral("Album"));
        folder.isDirectory = true;
        folder.fileType = FileType::directory;
        FileItem jpeg = file(QStringLiteral("a.jpg"));
        jpeg.size = 1000;
        FileItem raw = file(QStringLiteral("a.CR2"));
        raw.size = 25000;
        FileItem other = file(QStringLiteral("notes.png"));
        other.size = 7;
        // A copy keeps jpeg's id and path, so the state must treat it as jpeg and not add it as a
        // second file.
        FileItem bigger = jpeg; // the same file, listed again with another size
        bigger.size = 5000;
        const auto check = [&](PaneIdentifier pane) {
            QCOMPARE(state.paneTotals(pane), SelectionTotals::of(state.paneSelection(pane)));
        };
        // The duplicate jpeg counts once and the folder counts as no file: files 2, bytes 1000 +
        // 25000 = 26000.
        state.changePaneSelection(PaneIdentifier::left, {jpeg, raw, jpeg, folder}, {});
        check(PaneIdentifier::left);
        QCOMPARE(state.paneTotals(PaneIdentifier::left).files, 2);
        QCOMPARE(state.paneTotals(PaneIdentifier::left).bytes, 26000);
        // Removing a file that was never selected must leave the totals equal to a fresh count.
        state.changePaneSelection(PaneIdentifier::left, {bigger}, {other});
        check(PaneIdentifier::left);
        // Removing bigger also drops jpeg, so raw (25000) and the png (7) remain: 25007 bytes, one
        // photo and one raw.
        state.changePaneSelection(PaneIdentifier::left, {other}, {bigger, folder});
        check(PaneIdentifier::left);
        QCOMPARE(state.paneTotals(PaneIdentifier::left).photos, 1);
        QCOMPARE(state.paneTotals(PaneIdentifier::left).raws, 1);
        QCOMPARE(state.paneTotals(PaneIdentifier::left).bytes, 25007);
        // Setting the right pane must not disturb the left pane's totals, so both panes are
        // checked.
        state.setRightPaneSelection({jpeg, folder});
        check(PaneIdentifier::right);
        check(PaneIdentifier::left);
        state.setLeftPaneSelection({});
        QCOMPARE(state.paneTotals(PaneIdentifier::left), SelectionTotals());
    }

    // The second argument of flagsChanged is the set of ids whose selected flag flipped; a JPEG
    // and a RAW mapped to one id flip it once.
    void trackerFlipsOnlyChangedFlags()
    {
        SelectionTracker tracker;
        QSignalSpy spy(&tracker, &SelectionTracker::flagsChanged);
        const FileItem photo = file(QStringLiteral("IMG_1.JPG"));
        const FileItem raw = file(QStringLiteral("IMG_1.CR2"));
        const FileItem other = file(QStringLiteral("IMG_2.JPG"));
        const FileItem filtered = file(QStringLiteral("hidden.JPG"));
        const QUuid pairId = QUuid::createUuid();
        const QUuid otherId = QUuid::createUuid();
        const QHash<QString, QUuid> map{{photo.path, pairId}, {raw.path, pairId}, {other.path, otherId}};

        QVERIFY(!tracker.isSelected(pairId, PaneIdentifier::left));
        tracker.updateSelection({photo, raw}, map, PaneIdentifier::left);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.last().at(1).value<QSet<QUuid>>(), QSet<QUuid>{pairId});
        QVERIFY(tracker.isSelected(pairId, PaneIdentifier::left));
        QVERIFY(!tracker.isSelected(pairId, PaneIdentifier::right));

        tracker.updateSelection({photo, raw}, map, PaneIdentifier::left);
        QCOMPARE(spy.size(), 1); // same selection: nothing announced

        // A file missing from the map selects no id, so the pair's id turns off and is the only
        // one announced.
        tracker.updateSelection({filtered}, map, PaneIdentifier::left);
        QCOMPARE(spy.last().at(1).value<QSet<QUuid>>(), QSet<QUuid>{pairId});
        QVERIFY(!tracker.isSelected(pairId, PaneIdentifier::left));

        // Both ids go from off to on, so both are in the set; dropping photo then turns only the
        // pair off again.
        tracker.updateSelection({other, photo}, map, PaneIdentifier::left);
        QCOMPARE(spy.last().at(1).value<QSet<QUuid>>(), (QSet<QUuid>{pairId, otherId}));
        tracker.updateSelection({other}, map, PaneIdentifier::left);
        QCOMPARE(spy.last().at(1).value<QSet<QUuid>>(), QSet<QUuid>{pairId});
    }

    // prune drops each tracked id of the pane that is not in the given list; here only idB
    // survives.
    void pruningKeepsOnlyItemsOnScreen()
    {
        SelectionTracker tracker;
        const FileItem a = file(QStringLiteral("a.jpg"));
        const FileItem b = file(QStringLiteral("b.jpg"));
        const QUuid idA = QUuid::createUuid();
        const QUuid idB = QUuid::createUuid();
        tracker.updateSelection({a, b}, {{a.path, idA}, {b.path, idB}}, PaneIdentifier::right);
        QCOMPARE(tracker.trackedCount(PaneIdentifier::right), 2);
        tracker.prune(PaneIdentifier::right, {idB});
        QCOMPARE(tracker.trackedCount(PaneIdentifier::right), 1);
        QVERIFY(tracker.isSelected(idB, PaneIdentifier::right));
    }

    // Parsing is case-sensitive and returns an empty optional for an unknown or empty name.
    void enumerationTexts()
    {
        QCOMPARE(viewModeFromName(QStringLiteral("grid")), ViewMode::grid);
        QVERIFY(!viewModeFromName(QStringLiteral("Grid")));
        QCOMPARE(layoutModeFromName(QStringLiteral("explorerPreviewRight")), LayoutMode::explorerPreviewRight);
        QCOMPARE(toolbarStyleFromName(QStringLiteral("iconOnly")), ToolbarStyle::iconOnly);
        QVERIFY(!toolbarStyleFromName(QStringLiteral("")));
        QCOMPARE(allLayoutModes().size(), 3);
    }

    // Each setter call emits changed once, so three calls give three signals; setting nullopt
    // clears the active modal.
    void modalStateAnnouncesEveryAssignment()
    {
        UIModalState modal;
        QSignalSpy spy(&modal, &UIModalState::changed);
        modal.setActiveModal(UIModalState::ActiveModal::search);
        modal.setActiveModal(std::nullopt);
        modal.setShowQuickLookPreview(true);
        QCOMPARE(spy.size(), 3);
        QVERIFY(!modal.activeModal());
    }
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(SelectionStateTest)
#include "tst_selectionstate.moc"
