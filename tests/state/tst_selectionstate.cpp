#include "state/SelectionState.h"
#include "state/SelectionTracker.h"
#include "state/UIModalState.h"

#include <QtTest>

namespace {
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

        tracker.updateSelection({filtered}, map, PaneIdentifier::left);
        QCOMPARE(spy.last().at(1).value<QSet<QUuid>>(), QSet<QUuid>{pairId});
        QVERIFY(!tracker.isSelected(pairId, PaneIdentifier::left));

        tracker.updateSelection({other, photo}, map, PaneIdentifier::left);
        QCOMPARE(spy.last().at(1).value<QSet<QUuid>>(), (QSet<QUuid>{pairId, otherId}));
        tracker.updateSelection({other}, map, PaneIdentifier::left);
        QCOMPARE(spy.last().at(1).value<QSet<QUuid>>(), QSet<QUuid>{pairId});
    }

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

    void enumerationTexts()
    {
        QCOMPARE(viewModeFromName(QStringLiteral("grid")), ViewMode::grid);
        QVERIFY(!viewModeFromName(QStringLiteral("Grid")));
        QCOMPARE(layoutModeFromName(QStringLiteral("explorerPreviewRight")), LayoutMode::explorerPreviewRight);
        QCOMPARE(toolbarStyleFromName(QStringLiteral("iconOnly")), ToolbarStyle::iconOnly);
        QVERIFY(!toolbarStyleFromName(QStringLiteral("")));
        QCOMPARE(allLayoutModes().size(), 3);
    }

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

QTEST_GUILESS_MAIN(SelectionStateTest)
#include "tst_selectionstate.moc"
