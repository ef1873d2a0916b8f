/*
 * Tests MainLayerHost on a bare 1000×800 column, with no main window. The fixture's factories
 * build labels named after each tool, so shownTool can read which tool a layer holds, whether it
 * is wrapped in a ModalOverlay sheet or shown bare. The analysis factory also keeps the completion
 * handler it receives, which lets a test end an analysis on demand. Tests change only
 * UIModalState, the selection and NotificationHub, then check which layers the host creates or
 * removes, their geometry, their order among the column's children, and what a backdrop click or
 * the end of an analysis does.
 */
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "state/AppState.h"
#include "views/layers/MainLayerHost.h"
#include "views/layers/ModalOverlay.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {
using Modal = UIModalState::ActiveModal;

// Stands in for a tool: a plain widget named after it.
LayerFactories::Factory named(const QString &name, QSize hint = QSize(300, 200))
{
    // An invalid hint, as Quick Look is given, leaves the label's size free instead of fixing it.
    return [name, hint](QWidget *parent) -> QWidget * {
        auto *widget = new QLabel(name, parent);
        widget->setObjectName(name);
        if (hint.isValid())
            widget->setFixedSize(hint);
        return widget;
    };
}

FileItem fileAt(const QString &path)
{
    FileItem item;
    item.path = path;
    // Section -1 is the text after the last slash: "/photos/3.jpg" gives "3.jpg".
    item.name = path.section(QLatin1Char('/'), -1);
    return item;
}

// Clicks a widget of the column at a point of the column.
void clickColumn(QWidget *column, QPoint at)
{
    // childAt finds the topmost child under the point, so the click reaches whichever layer lies
    // on top there; a point covered by no child fails the check.
    QWidget *target = column->childAt(at);
    QVERIFY(target);
    // The point is converted from column to target coordinates, because mouseClick takes the
    // target's own coordinates.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(column, at));
}
} // namespace

// The layers over the detail column: which are present for which modal
// state, their stacking, the backdrop's clicks, the Quick Look toggle and the
// end of an analysis.
class MainLayerHostTest : public QObject
{
    Q_OBJECT
private:
    // appState is declared before column, so the column and the widgets inside it are destroyed
    // first.
    struct Fixture
    {
        AppState appState;
        QWidget column;
        LayerFactories::CompletionHandler onComplete;
        MainLayerHost *host = nullptr;

        Fixture()
        {
            column.resize(1000, 800);
            LayerFactories factories;
            factories.search = named(QStringLiteral("search"), QSize(600, 400));
            factories.templateManager = named(QStringLiteral("templateManager"));
            factories.rename = named(QStringLiteral("rename"));
            factories.resize = named(QStringLiteral("resize"));
            factories.metadataAdjustment = named(QStringLiteral("metadataAdjustment"));
            factories.quickLook = named(QStringLiteral("quickLook"), QSize());
            // Keeps the handler the host passes in, so a test can call it in place of a finished
            // analysis.
            factories.analysisProgress = [this](QWidget *parent, LayerFactories::CompletionHandler handler) {
                onComplete = std::move(handler);
                return named(QStringLiteral("analysisProgress"))(parent);
            };
            host = new MainLayerHost(appState, &column, factories, &column);
            column.show();
        }
        UIModalState &modal() { return appState.modalState(); }
        QString shownTool() const
        {
            auto *overlay = qobject_cast<ModalOverlay *>(host->modalLayer());
            // Sheets come wrapped in an overlay, whose content carries the tool's name; the
            // palette is the layer itself. With no layer the name is empty.
            return overlay ? overlay->content()->objectName()
                           : (host->modalLayer() ? host->modalLayer()->objectName() : QString());
        }
    };

private Q_SLOTS:
    void oneToolAtATimeAndEachOpeningStartsAfresh()
    {
        Fixture f;
        QVERIFY(!f.host->modalLayer());
        MainLayerHost::showModal(f.modal(), Modal::templateManager);
        QCOMPARE(f.shownTool(), QStringLiteral("templateManager"));
        // QPointer turns null once the widget is deleted, and QTRY allows that deletion to happen
        // later.
        QPointer<QWidget> first = f.host->modalContent();
        // The toolbar's Resize replaces the template manager.
        MainLayerHost::showModal(f.modal(), Modal::resize);
        QCOMPARE(f.shownTool(), QStringLiteral("resize"));
        QTRY_VERIFY(!first);
        MainLayerHost::dismissActiveModal(f.modal());
        QVERIFY(!f.host->modalLayer());
        QVERIFY(!f.modal().activeModal());
    }

    void sheetsHaveTheirSizesAndShrinkInASmallColumn_data()
    {
        QTest::addColumn<int>("modal");
        QTest::addColumn<QSize>("size");
        // Each sheet's fixed frame size, checked against the 1000×800 column.
        QTest::newRow("template manager") << int(Modal::templateManager) << QSize(900, 700);
        QTest::newRow("rename") << int(Modal::rename) << QSize(750, 550);
        QTest::newRow("resize") << int(Modal::resize) << QSize(700, 600);
        QTest::newRow("metadata") << int(Modal::metadataAdjustment) << QSize(850, 700);
    }
    void sheetsHaveTheirSizesAndShrinkInASmallColumn()
    {
        QFETCH(int, modal);
        QFETCH(QSize, size);
        Fixture f;
        MainLayerHost::showModal(f.modal(), Modal(modal));
        auto *overlay = qobject_cast<ModalOverlay *>(f.host->modalLayer());
        QVERIFY(overlay);
        // The overlay covers the whole column as a backdrop, with the sheet's frame centred in it.
        QCOMPARE(overlay->geometry(), f.column.rect());
        QCOMPARE(overlay->frame()->size(), size);
        QCOMPARE(overlay->frame()->geometry().center(), f.column.rect().center());
        // At the smallest window the sheet fits inside the column, and its
        // content keeps its size inside a scrolling frame.
        f.column.resize(600, 450);
        // In a 600×450 column the 900×700 template manager frame must shrink to fit while its
        // content stays 900×700.
        QVERIFY(f.column.rect().contains(overlay->frame()->geometry()));
        QCOMPARE(overlay->content()->size(), size);
    }

    void backdropClicksDismissSheetsButNotTheProgressOverlay()
    {
        Fixture f;
        MainLayerHost::showModal(f.modal(), Modal::rename);
        // A click on the sheet itself keeps it.
        clickColumn(&f.column, f.column.rect().center());
        QCOMPARE(f.modal().activeModal(), std::optional<Modal>(Modal::rename));
        // For rename's 750×550 sheet the frame starts 125 px in from each side, so (5, 5) is on
        // the backdrop.
        clickColumn(&f.column, QPoint(5, 5));
        QVERIFY(!f.modal().activeModal());
        QVERIFY(!f.host->modalLayer());

        // The progress overlay keeps its layer even when its backdrop is clicked.
        f.modal().setShowAnalysisProgress(true);
        QVERIFY(f.host->progressLayer());
        clickColumn(&f.column, QPoint(5, 5));
        QVERIFY(f.modal().showAnalysisProgress());
        QVERIFY(f.host->progressLayer());
    }

    void thePaletteHasNoBackdropAndIsNeverDismissedFromOutside()
    {
        Fixture f;
        MainLayerHost::showModal(f.modal(), Modal::search);
        QVERIFY(!qobject_cast<ModalOverlay *>(f.host->modalLayer()));
        // The palette is not wrapped in a backdrop; it keeps the 600×400 size its factory fixed.
        QCOMPARE(f.host->modalLayer()->size(), QSize(600, 400));
        MainLayerHost::dismissActiveModal(f.modal());
        // Dismissing from outside leaves the search palette active.
        QCOMPARE(f.modal().activeModal(), std::optional<Modal>(Modal::search));
        // Outside the palette the column is not covered.
        QVERIFY(!f.host->modalLayer()->geometry().contains(QPoint(5, 5)));
    }

    void quickLookToggleFollowsThePreviewImageAndStaysOnTop()
    {
        Fixture f;
        NotificationHub &hub = NotificationHub::instance();
        // With no preview image the toggle does nothing.
        hub.post(NotificationNames::toggleQuickLookPreview);
        QVERIFY(!f.modal().showQuickLookPreview());

        f.appState.selectionState().setPreviewImageURL(QStringLiteral("/photos/a.jpg"));
        MainLayerHost::showModal(f.modal(), Modal::rename);
        f.modal().setShowAnalysisProgress(true);
        hub.post(NotificationNames::toggleQuickLookPreview);
        QVERIFY(f.modal().showQuickLookPreview());
        QVERIFY(f.host->quickLookLayer());
        // Quick Look has no fixed size and fills the whole column.
        QCOMPARE(f.host->quickLookLayer()->geometry(), f.column.rect());
        // Drawn above the sheet and the overlay.
        const QObjectList &children = f.column.children();
        // A later child is drawn above an earlier one, so the order must be Quick Look, then
        // progress, then the sheet.
        QVERIFY(children.indexOf(f.host->quickLookLayer()) > children.indexOf(f.host->progressLayer()));
        QVERIFY(children.indexOf(f.host->progressLayer()) > children.indexOf(f.host->modalLayer()));

        // A second toggle hides Quick Look and removes its layer.
        hub.post(NotificationNames::toggleQuickLookPreview);
        QVERIFY(!f.modal().showQuickLookPreview());
        QVERIFY(!f.host->quickLookLayer());
    }

    void endOfAnalysisDependsOnErrorsAndTheSelectionAtThatMoment_data()
    {
        QTest::addColumn<int>("errors");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("closes");
        // Only one file selected with no errors closes the progress overlay and, after a delay,
        // shows that file's info.
        QTest::newRow("one file, no errors") << 0 << 1 << true;
        QTest::newRow("one file, an error") << 1 << 1 << false;
        QTest::newRow("ten files, no errors") << 0 << 10 << false;
        QTest::newRow("nothing selected any more") << 0 << 0 << false;
    }
    void endOfAnalysisDependsOnErrorsAndTheSelectionAtThatMoment()
    {
        QFETCH(int, errors);
        QFETCH(int, selected);
        QFETCH(bool, closes);
        Fixture f;
        f.modal().setShowAnalysisProgress(true);
        // The handler exists only once the progress layer has been built.
        QVERIFY(f.onComplete);
        QSet<FileItem> selection;
        for (int i = 0; i < selected; ++i)
            selection.insert(fileAt(QStringLiteral("/photos/%1.jpg").arg(i)));
        // The selection is set after the analysis began, since the outcome depends on the
        // selection at completion.
        f.appState.selectionState().setPaneSelection(f.appState.selectionState().activePane(), selection);

        QObject observer;
        QVariantList shown;
        NotificationHub::instance().observe(NotificationNames::showFileInfo, &observer,
                                            [&shown](const QVariant &object) { shown.append(object); });
        // The argument is the number of errors the analysis met.
        f.onComplete(errors);
        QCOMPARE(!f.modal().showAnalysisProgress(), closes);
        QCOMPARE(!f.host->progressLayer(), closes);
        if (closes) {
            QVERIFY(shown.isEmpty()); // only after the short delay
            QTRY_COMPARE(shown.size(), 1);
            // The info posted is for the one selected file, "/photos/0.jpg".
            QCOMPARE(shown.first().value<FileItem>().path, QStringLiteral("/photos/0.jpg"));
        } else {
            // Waits 100 ms past the host's delay, long enough for a post that was going to come.
            QTest::qWait(MainLayerHost::showFileInfoDelayMs + 100);
            QVERIFY(shown.isEmpty());
        }
    }
};

QTEST_MAIN(MainLayerHostTest)
#include "tst_mainlayerhost.moc"
