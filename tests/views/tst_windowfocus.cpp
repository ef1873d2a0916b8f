/*
 * Drives the fully assembled main window as a user would, with key presses, clicks and state
 * changes, to check which widget ends up holding the keyboard, which window-wide keys act from
 * which widget, and what a pane keeps selected when its folder changes. Before each slot, init
 * builds fresh application state; each slot then shows the window through open(), whose prompts
 * count delete confirmations instead of showing them, and cleanup closes it again. Helpers create
 * real folders in the shared temporary directory: plain ten-byte files, or small JPEGs that the
 * preview can decode. Data-driven slots name a focus target, a layer or a way of navigating as a
 * string in their _data table and branch on it.
 */
#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneFileCommands.h"
#include "explorer/PaneSelectionController.h"
#include "views/FileExplorerView.h"
#include "views/MainToolbar.h"
#include "views/MainView.h"
#include "views/MainWindow.h"
#include "views/explorer/ExplorerGridView.h"
#include "views/explorer/ExplorerListView.h"
#include "views/explorer/PathBreadcrumb.h"
#include "views/explorer/SelectionSummaryBar.h"
#include "views/info/FileInfoView.h"
#include "views/info/MetadataEditorView.h"
#include "views/layers/MainLayerHost.h"
#include "views/preview/ImagePreviewPanel.h"
#include "views/preview/ZoomableImageView.h"
#include "views/search/SearchResultsModel.h"
#include "views/search/SearchView.h"
#include "views/sidebar/FolderRow.h"
#include "views/sidebar/SidebarView.h"

#include "platform/LogSink.h"
#include "state/AppState.h"
#include "support/TestFiles.h"
#include "views/AssembledWindowTest.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {
// Sorted, so a comparison with a literal QStringList does not depend on the set's iteration order;
// an empty selection gives an empty list.
QStringList selectedNames(const QSet<FileItem> &selection)
{
    QStringList names;
    for (const FileItem &file : selection)
        names.append(file.name);
    names.sort();
    return names;
}

// True when widget is the container itself or any descendant of it. A null on either side gives
// false, so a missing focus widget or an absent layer fails the check instead of crashing.
bool isInside(const QWidget *widget, const QWidget *container)
{
    return widget && container && (widget == container || container->isAncestorOf(widget));
}
} // namespace

// The assembled main window driven as a user drives it: which widget holds
// the keyboard, what window-wide keys reach, and what a pane shows and keeps
// selected when its folder changes.
class WindowFocusTest : public AssembledWindowTest
{
    Q_OBJECT
private:
    // How many times a pane asked to confirm a delete; init resets it so each data row starts from
    // zero.
    int m_deleteOffers = 0;

    QString folder(const QString &name, const QStringList &entries)
    {
        // Every file gets the same ten 'x' bytes whatever its name, so none of them decodes as an
        // image.
        return TestFiles::createFolderWith(m_dir.filePath(name), entries,
                                           [](const QString &) { return QByteArray(10, 'x'); });
    }

    // A folder of small decodable JPEGs, so the preview shows them.
    QString imageFolder(const QString &name, const QStringList &files)
    {
        // Each file is a 16 by 12 solid image written in JPEG format under its given name.
        const QString path = TestFiles::createFolder(m_dir.filePath(name));
        for (const QString &file : files) {
            QImage image(16, 12, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            image.save(path + QLatin1Char('/') + file, "JPEG");
        }
        return path;
    }

    // Shows the window with the left pane on `leftFolder`, counting the
    // delete confirmations the panes would show instead of showing them.
    bool open(const QString &leftFolder, const QString &rightFolder = {})
    {
        // Declining every confirmation means a Delete that reaches a pane trashes nothing, so the
        // counter alone shows whether the key acted and the selection stays intact.
        PaneFileCommands::Prompts prompts;
        prompts.confirmDelete = [this](int) {
            ++m_deleteOffers;
            return false;
        };
        prompts.askNewFolderName = [] { return std::optional<QString>(); };
        prompts.showError = [](const QString &) {};
        return showWindow(leftFolder, rightFolder, prompts);
    }

    // The left pane active with the keyboard and `count` files selected with Ctrl+A.
    void focusLeftPaneAndSelectAll(int count)
    {
        // Ctrl+A is pressed only once the grid holds focus, so it reaches the pane; count is
        // checked against the pane's own selection.
        FileExplorerView *left = pane(PaneIdentifier::left);
        QTRY_VERIFY(left->gridView().hasFocus());
        press(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(left->state().selection().size(), count);
    }

    QWidget *openInfoSheet() const
    {
        // The info and metadata sheets are looked for among the visible top-level windows, not
        // inside the window's layers; the first match is returned, and null when none is shown.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && (qobject_cast<FileInfoView *>(top) || qobject_cast<MetadataEditorView *>(top)))
                return top;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Log records are discarded so the test output stays quiet.
        LogSink::setSink([](const LogRecord &) {});
    }

    void init()
    {
        QVERIFY(m_dir.isValid());
        makeAppState();
        m_deleteOffers = 0;
    }

    void cleanup() { closeWindowAndState(); }

    // Delete is the window's key for trashing the selection, but only while a
    // pane or the window itself holds the keyboard: a sheet's list or button,
    // or the preview panel, must not trash the files under the sheet.
    void deleteActsOnlyFromAPaneOrTheWindow_data()
    {
        // Only the pane and the window rows expect the delete confirmation to be asked.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("offers");
        QTest::newRow("pane") << "pane" << true;
        QTest::newRow("window itself") << "window" << true;
        QTest::newRow("rename sheet list") << "renameList" << false;
        QTest::newRow("rename sheet button") << "renameButton" << false;
        QTest::newRow("resize sheet button") << "resizeButton" << false;
        QTest::newRow("template manager list") << "templateList" << false;
        QTest::newRow("preview panel") << "preview" << false;
    }
    void deleteActsOnlyFromAPaneOrTheWindow()
    {
        QFETCH(QString, focus);
        QFETCH(bool, offers);
        // Set before the window is shown, so the window is built with the preview panel that this
        // row focuses.
        if (focus == QLatin1String("preview"))
            m_appState->preferencesState().setLayoutMode(LayoutMode::explorerPreviewRight);
        // A folder name per row keeps each row's files apart inside the shared temporary
        // directory.
        QVERIFY(open(imageFolder("delete-" + focus, {"a.jpg", "b.jpg"})));
        focusLeftPaneAndSelectAll(2);

        QWidget *target = nullptr;
        // Opens a sheet from its toolbar button and picks a widget out of the modal content; when
        // no content appeared it returns null, which fails the check on target.
        const auto sheetChild = [this](const char *tool, auto pick) -> QWidget * {
            window().toolbar()->button(QString::fromLatin1(tool))->click();
            QWidget *content = window().layerHost()->modalContent();
            return content ? pick(content) : nullptr;
        };
        // The first item view anywhere inside the sheet.
        const auto firstList = [](QWidget *content) -> QWidget * { return content->findChild<QAbstractItemView *>(); };
        // Only a visible, enabled button can actually take the focus.
        const auto firstButton = [](QWidget *content) -> QWidget * {
            for (QPushButton *button : content->findChildren<QPushButton *>())
                if (button->isVisible() && button->isEnabled())
                    return button;
            return nullptr;
        };
        if (focus == QLatin1String("pane"))
            target = &pane(PaneIdentifier::left)->gridView();
        else if (focus == QLatin1String("window"))
            target = &window();
        else if (focus == QLatin1String("renameList"))
            target = sheetChild("Rename", firstList);
        else if (focus == QLatin1String("renameButton"))
            target = sheetChild("Rename", firstButton);
        else if (focus == QLatin1String("resizeButton"))
            target = sheetChild("Resize", firstButton);
        else if (focus == QLatin1String("templateList"))
            target = sheetChild("Templates", firstList);
        else if (focus == QLatin1String("preview"))
            target = static_cast<ImagePreviewPanel *>(window().mainView()->preview())->imageView();
        // setFocus only takes effect on a shown widget, so the test waits for visibility first and
        // then for the focus itself.
        QVERIFY(target);
        QTRY_VERIFY(target->isVisible());
        target->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(target->hasFocus());

        // One offer exactly when Delete acts; the selection keeps both files in every row because
        // the confirmation is declined.
        press(Qt::Key_Delete);
        QCOMPARE(m_deleteOffers, offers ? 1 : 0);
        QCOMPARE(pane(PaneIdentifier::left)->state().selection().size(), 2);
    }

    // Closing the information sheet gives the keys back to the pane: the
    // window's shortcuts work at once, without a click into the pane.
    void windowShortcutsWorkAfterTheInfoSheetCloses_data()
    {
        // The same check runs for both ways of closing the sheet.
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape") << true;
        QTest::newRow("close button") << false;
    }
    void windowShortcutsWorkAfterTheInfoSheetCloses()
    {
        QFETCH(bool, byEscape);
        QVERIFY(open(folder("info", {"a.jpg", "b.jpg"})));
        FileExplorerView *left = pane(PaneIdentifier::left);
        QTRY_VERIFY(left->gridView().hasFocus());
        // With the grid focused, Right leaves exactly one file selected before the sheet is
        // opened.
        press(Qt::Key_Right);
        QCOMPARE(left->state().selection().size(), 1);

        // Two rounds show that the keyboard comes back every time, not just after the first close.
        for (int round = 0; round < 2; ++round) {
            press(Qt::Key_I, Qt::ControlModifier);
            QWidget *sheet = nullptr;
            QTRY_VERIFY((sheet = openInfoSheet()));
            // Escape is pressed only once the sheet is the active window, so the key reaches it.
            QTRY_VERIFY(QApplication::activeWindow() == sheet);
            if (byEscape)
                press(Qt::Key_Escape);
            else
                QTest::mouseClick(sheet->findChild<QToolButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
            QTRY_VERIFY(!openInfoSheet());
            // The grid regains focus and the main window becomes active again with no click into
            // the pane.
            QTRY_VERIFY(left->gridView().hasFocus());
            QTRY_COMPARE(QApplication::activeWindow(), &window());
        }

        // Ctrl+K opening the search palette, and Escape closing it, prove that window shortcuts
        // work right after the sheet has gone.
        press(Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(m_appState->modalState().activeModal(), std::optional(UIModalState::ActiveModal::search));
        press(Qt::Key_Escape);
        QCOMPARE(m_appState->modalState().activeModal(), std::nullopt);
    }

    // Whichever layer or sheet closes, the keyboard goes back to the active
    // pane, even when something else held it before the layer opened.
    void focusReturnsToTheActivePaneWhenALayerCloses_data()
    {
        // One row per kind of layer or sheet that can cover the window.
        QTest::addColumn<QString>("layer");
        QTest::newRow("palette") << "palette";
        QTest::newRow("rename") << "rename";
        QTest::newRow("resize") << "resize";
        QTest::newRow("metadata") << "metadata";
        QTest::newRow("template manager") << "templates";
        QTest::newRow("quick look") << "quickLook";
        QTest::newRow("analysis progress") << "progress";
        QTest::newRow("index editor") << "indexEditor";
    }
    void focusReturnsToTheActivePaneWhenALayerCloses()
    {
        QFETCH(QString, layer);
        // The right pane holds decodable images, so selecting one sets a preview URL.
        QVERIFY(open(folder("layers-" + layer, {"b.jpg"}), imageFolder("other-" + layer, {"c.jpg", "d.jpg"})));
        FileExplorerView *right = pane(PaneIdentifier::right);
        // The right pane is the active one; the keyboard is on the sidebar.
        QWidget *rightViewport = right->gridView().viewport();
        // The click lands four pixels in from the viewport's bottom-right corner, away from the
        // two cells, so the right pane becomes active with the keyboard while Right then selects
        // the first file, c.jpg.
        QTest::mouseClick(rightViewport, Qt::LeftButton, {}, rightViewport->rect().bottomRight() - QPoint(4, 4));
        QCOMPARE(m_appState->selectionState().activePane(), PaneIdentifier::right);
        QTRY_VERIFY(right->gridView().hasFocus());
        press(Qt::Key_Right);
        QCOMPARE(selectedNames(right->state().selection()), QStringList{"c.jpg"});
        // The preview URL shows that the selection has reached the shared state.
        QTRY_VERIFY(!m_appState->selectionState().previewImageURL().isEmpty());
        // Focus is moved to the sidebar so the test proves the keyboard returns to the active
        // pane, not to whatever held it before the layer.
        window().mainView()->sidebar()->setFocus(Qt::OtherFocusReason);
        QWidget *sidebarFocus = QApplication::focusWidget();
        QVERIFY(sidebarFocus && !isInside(sidebarFocus, right));

        UIModalState &modal = m_appState->modalState();
        using Modal = UIModalState::ActiveModal;
        // Every branch opens its layer, waits until the layer holds the keyboard where that
        // applies, and then closes it.
        if (layer == QLatin1String("palette")) {
            press(Qt::Key_K, Qt::ControlModifier);
            QCOMPARE(modal.activeModal(), std::optional(Modal::search));
            press(Qt::Key_Escape);
        } else if (layer == QLatin1String("quickLook")) {
            modal.setShowQuickLookPreview(true);
            QTRY_VERIFY(window().layerHost()->quickLookLayer());
            // Quick Look takes the keys a moment after it appears.
            QTRY_VERIFY(isInside(QApplication::focusWidget(), window().layerHost()->quickLookLayer()));
            press(Qt::Key_Escape);
            QTRY_VERIFY(!modal.showQuickLookPreview());
        } else if (layer == QLatin1String("progress")) {
            // Nothing to analyse: the overlay completes at once.
            m_appState->selectionState().setPaneSelection(PaneIdentifier::right, {});
            modal.setShowAnalysisProgress(true);
            QTRY_VERIFY(window().layerHost()->progressLayer());
            QTRY_VERIFY(isInside(QApplication::focusWidget(), window().layerHost()->progressLayer()));
            // Hiding the overlay through state closes it without any key.
            modal.setShowAnalysisProgress(false);
        } else if (layer == QLatin1String("indexEditor")) {
            right->showIndexEditor();
            QWidget *sheet = nullptr;
            QTRY_VERIFY((sheet = openInfoSheet()));
            QTRY_VERIFY(QApplication::activeWindow() == sheet);
            press(Qt::Key_Escape);
            QTRY_VERIFY(!openInfoSheet());
        } else {
            // Maps the row name to the toolbar button's label; any other row falls through to
            // Templates.
            const QString tool = layer == QLatin1String("rename")     ? QStringLiteral("Rename")
                                 : layer == QLatin1String("resize")   ? QStringLiteral("Resize")
                                 : layer == QLatin1String("metadata") ? QStringLiteral("Metadata")
                                                                      : QStringLiteral("Templates");
            window().toolbar()->button(tool)->click();
            QVERIFY(modal.activeModal().has_value());
            // Escape is pressed only once focus is inside the modal layer, so the sheet receives
            // it.
            QTRY_VERIFY(isInside(QApplication::focusWidget(), window().layerHost()->modalLayer()));
            press(Qt::Key_Escape);
        }
        // Every kind of layer must be gone before focus is checked.
        QTRY_COMPARE(modal.activeModal(), std::nullopt);
        QTRY_VERIFY(!window().layerHost()->modalLayer() && !window().layerHost()->progressLayer() &&
                    !window().layerHost()->quickLookLayer());
        QTRY_VERIFY(right->gridView().hasFocus());
        // The pane's keys work straight away.
        const bool hadSelection = !right->state().selection().isEmpty();
        press(Qt::Key_Right);
        QCOMPARE(selectedNames(right->state().selection()), QStringList{hadSelection ? "d.jpg" : "c.jpg"});
    }

    // A file chosen in the palette is selected in its folder and scrolled
    // into view, whether the pane already shows that folder or moves to it.
    void paletteFileIsScrolledIntoView_data()
    {
        QTest::addColumn<bool>("sameFolder");
        QTest::addColumn<bool>("grid");
        QTest::newRow("shown folder, grid") << true << true;
        QTest::newRow("other folder, grid") << false << true;
        QTest::newRow("other folder, list") << false << false;
    }
    void paletteFileIsScrolledIntoView()
    {
        QFETCH(bool, sameFolder);
        QFETCH(bool, grid);
        // Three hundred names, shot000.jpg to shot299.jpg, zero-padded to three digits, so that
        // shot287 lies far down the list.
        QStringList many;
        for (int i = 0; i < 300; ++i)
            many.append(QStringLiteral("shot%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        // The row's two flags go into the folder names, so no two rows share a folder.
        const QString target = folder(QStringLiteral("palette%1%2").arg(sameFolder).arg(grid), many);
        const QString start = folder(QStringLiteral("start%1%2").arg(sameFolder).arg(grid), {"x.jpg"});
        // When sameFolder is false the left pane starts elsewhere, and choosing the file must move
        // it to target.
        QVERIFY(open(sameFolder ? target : start, target));
        FileExplorerView *left = pane(PaneIdentifier::left);
        // List mode is switched on after the window is shown; the test then waits for the list to
        // take focus.
        if (!grid)
            left->state().setViewMode(ViewMode::list);
        QTRY_VERIFY(grid ? left->gridView().hasFocus() : left->listView().hasFocus());

        press(Qt::Key_K, Qt::ControlModifier);
        auto *palette = qobject_cast<SearchView *>(window().layerHost()->modalContent());
        QVERIFY(palette);
        QTRY_VERIFY(palette->searchField()->hasFocus());
        QTest::keyClicks(palette->searchField(), QStringLiteral("shot287"));
        QTRY_VERIFY(palette->resultsModel()->rowCount() > 0);
        press(Qt::Key_Return);

        // The pane's path and its selection are already updated when the palette closes; the
        // scrolling is checked only after loading ends.
        QCOMPARE(m_appState->navigationState().leftPanePath(), target);
        QCOMPARE(selectedNames(left->state().selection()), QStringList{"shot287.jpg"});
        QTRY_VERIFY(!left->state().isLoading());
        QAbstractItemView &view = grid ? static_cast<QAbstractItemView &>(left->gridView())
                                       : static_cast<QAbstractItemView &>(left->listView());
        // All three hundred rows must be loaded before the visual rectangle of row 287 is checked
        // to lie wholly inside the viewport.
        QTRY_COMPARE(view.model()->rowCount(), 300);
        const QModelIndex chosen = view.model()->index(287, 0);
        QTRY_VERIFY(view.viewport()->rect().contains(view.visualRect(chosen)));
    }

    // Moving a pane to another folder, by any way, leaves no file of the old
    // folder selected: the summary and the tools see only what is shown.
    void folderChangeDropsFilesNotListed_data()
    {
        // Only the palette keeps a file selected, the one it chose in the new folder; every other
        // way ends with an empty selection.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("breadcrumb") << "breadcrumb" << QStringList();
        QTest::newRow("sidebar favourite") << "favourite" << QStringList();
        QTest::newRow("recent folder") << "recent" << QStringList();
        QTest::newRow("back") << "back" << QStringList();
        QTest::newRow("double-click") << "doubleClick" << QStringList();
        QTest::newRow("palette") << "palette" << QStringList{"c.jpg"};
        QTest::newRow("other writer of the folder") << "path" << QStringList();
    }
    void folderChangeDropsFilesNotListed()
    {
        QFETCH(QString, way);
        QFETCH(QStringList, kept);
        const QString root = m_dir.filePath("change-" + way);
        // Raws holds a JPEG, a raw file and a subfolder with its own file, so the selection's raw
        // total starts at one.
        const QString raws = folder("change-" + way + "/Raws", {"a.jpg", "a.CR2", "Inner/"});
        TestFiles::createFile(raws + "/Inner/d.jpg", "x");
        const QString plain = folder("change-" + way + "/Plain", {"c.jpg"});
        // Registering the plain folder as favourite and recent gives the sidebar rows for it to
        // click.
        m_appState->navigationState().addFavorite(plain);
        m_appState->navigationState().addToRecentFolders(plain);
        QVERIFY(open(raws, plain));
        FileExplorerView *left = pane(PaneIdentifier::left);
        focusLeftPaneAndSelectAll(2);
        // One of the two selected files counts as a raw.
        QCOMPARE(m_appState->selectionState().paneTotals(PaneIdentifier::left).raws, 1);
        QTRY_VERIFY(!m_appState->selectionState().previewImageURL().isEmpty());

        if (way == QLatin1String("breadcrumb")) {
            // The second-last breadcrumb button must name the parent folder, so clicking it moves
            // the left pane up to root.
            const QList<QToolButton *> buttons = left->breadcrumb().buttons();
            QVERIFY(buttons.size() >= 2);
            QCOMPARE(buttons.at(buttons.size() - 2)->text(), QFileInfo(root).fileName());
            QTest::mouseClick(buttons.at(buttons.size() - 2), Qt::LeftButton);
        } else if (way == QLatin1String("favourite") || way == QLatin1String("recent")) {
            // Favourite and recent rows differ by object name; the row is then matched by its
            // path.
            const QString rowName = way == QLatin1String("favourite") ? "favoriteRow" : "recentRow";
            FolderRow *row = nullptr;
            for (FolderRow *candidate : window().mainView()->sidebar()->findChildren<FolderRow *>(rowName))
                if (candidate->path() == plain)
                    row = candidate;
            QVERIFY(row);
            QTest::mouseClick(row, Qt::LeftButton);
        } else if (way == QLatin1String("back")) {
            // In list mode, with the list focused, Left is the key used for the back row.
            left->state().setViewMode(ViewMode::list);
            QTRY_VERIFY(left->listView().hasFocus());
            press(Qt::Key_Left);
        } else if (way == QLatin1String("doubleClick")) {
            ExplorerGridView &grid = left->gridView();
            // Double-clicks the first cell of the grid; the row expects this to move the pane to
            // another folder.
            const QRect cell = grid.visualRect(grid.model()->index(0, 0));
            QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        } else if (way == QLatin1String("palette")) {
            press(Qt::Key_K, Qt::ControlModifier);
            auto *palette = qobject_cast<SearchView *>(window().layerHost()->modalContent());
            QVERIFY(palette);
            QTest::keyClicks(palette->searchField(), QStringLiteral("c.jpg"));
            QTRY_VERIFY(palette->resultsModel()->rowCount() > 0);
            press(Qt::Key_Return);
        } else {
            // Any other writer of the pane's folder, such as the header's folder chooser.
            left->state().setPath(plain);
        }
        // The path must change and loading must end before the selection is read.
        QTRY_VERIFY(m_appState->navigationState().leftPanePath() != raws);
        QTRY_VERIFY(!left->state().isLoading());
        // With nothing kept, the raw total drops to zero, the summary bar hides and the Metadata
        // tool is off; with c.jpg kept, the summary shows and the tool is on.
        QCOMPARE(selectedNames(left->state().selection()), kept);
        QCOMPARE(m_appState->selectionState().paneTotals(PaneIdentifier::left).raws, 0);
        QCOMPARE(left->summaryBar().isVisible(), !kept.isEmpty());
        // A tool opened now works on what the pane shows.
        QCOMPARE(window().toolbar()->button(QStringLiteral("Metadata"))->isEnabled(), !kept.isEmpty());
    }

    // Staying in the folder keeps the selection: a reload, or a layout change
    // that builds the panes anew, is not a move to another folder.
    void selectionSurvivesWithoutAFolderChange_data()
    {
        // Two ways to stay in the same folder.
        QTest::addColumn<bool>("byLayout");
        QTest::newRow("refresh") << false;
        QTest::newRow("layout change") << true;
    }
    void selectionSurvivesWithoutAFolderChange()
    {
        QFETCH(bool, byLayout);
        QVERIFY(open(folder(byLayout ? "stay-layout" : "stay-refresh", {"a.jpg", "b.CR2"})));
        focusLeftPaneAndSelectAll(2);
        if (byLayout) {
            // Layout segment 1 is checked to select the explorer-with-preview-right mode, which
            // builds the panes anew.
            window().toolbar()->layoutSegment(1)->click();
            QCOMPARE(m_appState->preferencesState().layoutMode(), LayoutMode::explorerPreviewRight);
        } else {
            // Ctrl+R reloads the pane's folder in place.
            press(Qt::Key_R, Qt::ControlModifier);
        }
        FileExplorerView *left = pane(PaneIdentifier::left);
        // Both files listed and loading over, so the selection is read after the listing settles.
        QTRY_VERIFY(left->state().files().size() == 2 && !left->state().isLoading());
        QCOMPARE(selectedNames(left->state().selection()), (QStringList{"a.jpg", "b.CR2"}));
        // The raw total survives too: b.CR2 still counts as one raw.
        QCOMPARE(m_appState->selectionState().paneTotals(PaneIdentifier::left).raws, 1);
    }
};

// Creates the application object and runs every slot above in order, each wrapped in init and
// cleanup.
QTEST_MAIN(WindowFocusTest)
#include "tst_windowfocus.moc"
