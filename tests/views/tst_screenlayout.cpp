/*
 * Builds the assembled main window over a temporary folder of two generated JPEGs and a fake HTTP
 * peer scripted with a model list, then opens screens one by one (settings tabs, model manager,
 * analysis progress card, template sheets, info sheet) and checks their layout through
 * LayoutCheck. init runs before each test: it points the ollama address at the fake peer, writes
 * the photos, shows the window and waits for the left pane to finish loading. cleanup undoes init
 * in reverse order. Each test ends in sound, which flushes pending events, saves an optional
 * picture and reports every layout problem. Tests that need files selected go through select
 * before opening a screen.
 */
#include "explorer/ExplorerPaneState.h"
#include "metadata/FileInfoModel.h"
#include "models/AIAnalysisSettings.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "platform/ServiceAddresses.h"
#include "services/TemplateService.h"
#include "state/AppState.h"
#include "state/SelectionState.h"
#include "state/UIModalState.h"
#include "support/FakeHttpPeer.h"
#include "support/ImageFixtures.h"
#include "support/LayoutCheck.h"
#include "views/AssembledWindow.h"
#include "views/FileExplorerView.h"
#include "views/MainWindow.h"
#include "views/SettingsWindow.h"
#include "views/ai/AnalysisProgressView.h"
#include "views/ai/ModelManagerView.h"
#include "views/explorer/PaneContextMenus.h"
#include "views/info/FileInfoView.h"
#include "views/layers/ModalOverlay.h"
#include "views/preferences/PreferencesView.h"
#include "views/templates/ApplyTemplateView.h"
#include "views/templates/TemplateEditorView.h"
#include "views/templates/TemplateManagerView.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using Answer = FakeHttpPeer::Answer;

// Each screen at the window's size as the application opens it (1440 by
// 860): no text cut off or elided, none over another, no "&" shown as a
// mnemonic. With QUORVELA_SHOT_DIR set, each screen is also saved as a
// picture there.
class ScreenLayoutTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // Local fake server; init registers its base URL as the ollama address, so the app's model
    // requests reach it.
    std::unique_ptr<FakeHttpPeer> m_peer;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<AssembledWindow> m_assembled;
    // Full paths of the two JPEG fixtures, cleared and refilled by every init.
    QStringList m_photos;

    MainWindow &window() const { return m_assembled->window(); }

    // Saves nothing unless QUORVELA_SHOT_DIR is set; the picture holds only this widget, not what
    // lies around it.
    static void shoot(QWidget *widget, const QString &name)
    {
        const QString folder = qEnvironmentVariable("QUORVELA_SHOT_DIR");
        if (!folder.isEmpty())
            widget->grab().save(folder + u'/' + name + QStringLiteral(".png"));
    }

    // Events are processed first so pending layouts and resizes land before the grab and the
    // check. On failure each problem is printed on its own indented line under the screen's name,
    // e.g. "info-sheet:" followed by "  " and the problem.
    static bool sound(QWidget *root, const QString &name)
    {
        QCoreApplication::processEvents();
        shoot(root, name);
        const QStringList problems = LayoutCheck::problems(root);
        if (problems.isEmpty())
            return true;
        qWarning().noquote() << name + QStringLiteral(":\n  ") + problems.join(QStringLiteral("\n  "));
        return false;
    }

    // Returns the first visible top-level widget of type T, or null; sheets opened as their own
    // windows are found this way, since they are not children of the main window.
    template <typename T> static T *visibleTopLevel()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<T *>(widget); found && found->isVisible())
                return found;
        return nullptr;
    }

    // Looked up by object name on every call, so it yields null if no such pane exists; init
    // verifies it.
    FileExplorerView *leftPane() const { return window().findChild<FileExplorerView *>(QStringLiteral("leftPane")); }

    // The QSet collapses duplicate paths. Making the left pane active means whatever reads the
    // active pane's selection sees these files.
    void select(const QStringList &paths)
    {
        QSet<FileItem> items;
        for (const QString &path : paths)
            items.insert(FileItem(path));
        leftPane()->state().setSelection(items);
        m_appState->selectionState().setActivePane(PaneIdentifier::left);
    }

    // Tab indexes follow the row order in settingsTabs_data, from 0 for general to 4 for
    // ai-analysis. Returns null when the window is not exposed in time, so the caller's QVERIFY
    // fails.
    SettingsWindow *settingsOn(int tab)
    {
        window().showSettings();
        SettingsWindow *settings = window().settingsWindow();
        settings->preferences()->tabs()->setCurrentIndex(tab);
        return QTest::qWaitForWindowExposed(settings) ? settings : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_peer = std::make_unique<FakeHttpPeer>();
        // Two models in the answer; modelManager expects exactly two installed models from it.
        m_peer->script(
            "/api/tags",
            Answer::json(
                200, R"({"models":[{"name":"llava:latest","size":4733363377,)"
                     R"("digest":"a","modified_at":"2024-05-01T12:34:56Z","details":{"family":"llama"}},)"
                     R"({"name":"mistral:7b","size":4109865159,"digest":"b","modified_at":"2024-05-01T12:34:56Z"}]})"));
        // Routes the application's ollama requests to the fake peer for this test.
        ServiceAddresses::setAddress(ServiceAddresses::ollamaKey, m_peer->baseURL().toString());
        m_photos.clear();
        for (const char *name : {"lake.jpg", "sky.jpg"}) {
            m_photos.append(m_dir->filePath(QLatin1String(name)));
            // A 64 by 48 JPEG; a failed write makes QVERIFY return from init and fail the test.
            QVERIFY(ImageFixtures::makeJpeg(m_photos.last(), 64, 48));
        }
        m_appState = std::make_unique<AppState>();
        // Set before the window is built, so the left pane opens on the temporary folder.
        m_appState->navigationState().setLeftPanePath(m_dir->path());
        m_assembled = std::make_unique<AssembledWindow>(*m_appState);
        // Resized before show, so the first layout happens at the size under test.
        window().resize(1440, 860);
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        QVERIFY(leftPane());
        // Waits for the folder listing to finish, so no screen is checked while the pane is still
        // loading.
        QTRY_VERIFY(!leftPane()->state().isLoading());
    }

    void cleanup()
    {
        // The assembled window is built from *m_appState, so it goes first; the folder goes last,
        // after everything that may read it.
        m_assembled.reset();
        m_appState.reset();
        m_peer.reset();
        m_dir.reset();
    }

    void settingsTabs_data()
    {
        QTest::addColumn<int>("tab");
        // The row tags also name the saved pictures.
        const QStringList names{"general", "appearance", "behavior", "templates", "ai-analysis"};
        for (int tab = 0; tab < names.size(); ++tab)
            QTest::newRow(qPrintable(names.at(tab))) << tab;
    }
    void settingsTabs()
    {
        QFETCH(int, tab);
        SettingsWindow *settings = settingsOn(tab);
        QVERIFY(settings);
        // For tab 3 the name is "settings-templates".
        QVERIFY(sound(settings, QStringLiteral("settings-") + QString::fromLatin1(QTest::currentDataTag())));
    }

    // A cloud provider, with every option that adds a note switched on.
    void aiPreferencesWithEveryNote()
    {
        // Works on a copy and writes it back whole through setAnalysisSettings.
        AIAnalysisSettings settings = m_appState->analysisSettings();
        settings.selectedProvider = LLMProviderType::claude;
        settings.writeToImageMetadata = true;
        settings.automaticMode = true;
        m_appState->setAnalysisSettings(settings);
        // The trailing underscore is there because settings already names the copied analysis
        // settings.
        SettingsWindow *settings_ = settingsOn(4);
        QVERIFY(settings_);
        QVERIFY(sound(settings_, QStringLiteral("settings-ai-analysis-cloud")));
    }

    void modelManager()
    {
        SettingsWindow *settings = settingsOn(4);
        QVERIFY(settings);
        QPushButton *manage = nullptr;
        // Matched by visible text; if several match, the last one wins.
        for (QPushButton *button : settings->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Manage Models..."))
                manage = button;
        QVERIFY(manage);
        manage->click();
        ModelManagerView *manager = settings->findChild<ModelManagerView *>();
        QVERIFY(manager);
        QVERIFY(QTest::qWaitForWindowExposed(manager));
        QTRY_VERIFY(!manager->isLoading());
        // value_or turns "no error" into an empty string, so any error message makes the
        // comparison fail and prints the message.
        QCOMPARE(manager->errorMessage().value_or(QString()), QString());
        QCOMPARE(manager->installedModels().size(), 2);
        QVERIFY(sound(manager, QStringLiteral("model-manager")));
    }

    // After an error the card shows its whole content, the Done button
    // among it, without scrolling.
    void analysisProgressAfterErrors()
    {
        // Both photos are selected before the progress card is shown through the modal state.
        select(m_photos);
        m_appState->modalState().setShowAnalysisProgress(true);
        auto *card = window().findChild<AnalysisProgressView *>();
        QVERIFY(card);
        QLabel *failure = card->findChild<QLabel *>(QStringLiteral("completedWithErrors"));
        // Allows up to 20 seconds for the run to reach the completed-with-errors label.
        QTRY_VERIFY_WITH_TIMEOUT(failure->isVisible(), 20'000);
        QCoreApplication::processEvents();
        auto *layer = window().findChild<ModalOverlay *>(QStringLiteral("analysisProgressLayer"));
        QVERIFY(layer);
        auto *scroll = layer->findChild<QScrollArea *>(QStringLiteral("modalContentScroll"));
        QVERIFY(scroll);
        // The frame follows the card as it grows once the run has ended.
        QTRY_COMPARE(layer->frame()->size(), card->sizeHint().expandedTo(card->minimumSize()));
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QPushButton *done = nullptr;
        for (QPushButton *button : card->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Done") && button->isVisible())
                done = button;
        QVERIFY(done);
        // Done's rectangle mapped into viewport coordinates must lie wholly inside the viewport,
        // so it is reachable without scrolling.
        const QRect inView(done->mapTo(scroll->viewport(), QPoint(0, 0)), done->size());
        QVERIFY(scroll->viewport()->rect().contains(inView));
        QVERIFY(sound(layer->frame(), QStringLiteral("analysis-progress-errors")));
    }

    // A sheet opened from the template manager is centred over it.
    void templateEditorOverManager()
    {
        // Opened through the modal state, as the application does, rather than by building the
        // view directly.
        m_appState->modalState().setActiveModal(UIModalState::ActiveModal::templateManager);
        auto *manager = window().findChild<TemplateManagerView *>();
        QVERIFY(manager);
        QTRY_VERIFY(manager->isVisible());
        QVERIFY(sound(manager, QStringLiteral("template-manager")));

        QPushButton *add = nullptr;
        // The add button is found by its tooltip.
        for (QPushButton *button : manager->findChildren<QPushButton *>())
            if (button->toolTip() == QStringLiteral("Create new template"))
                add = button;
        QVERIFY(add);
        add->click();
        auto *editor = visibleTopLevel<TemplateEditorView>();
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        // Centres are compared in global coordinates; a Manhattan distance of up to 2 allows for
        // rounding, e.g. an offset of (1,1) gives 2 and passes. On failure both geometries are
        // printed.
        const QPoint managerCentre = manager->mapToGlobal(manager->rect().center());
        const QPoint editorCentre = editor->geometry().center();
        QVERIFY2((managerCentre - editorCentre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("editor %1,%2 %3x%4; manager %5,%6 %7x%8")
                                .arg(editor->geometry().x())
                                .arg(editor->geometry().y())
                                .arg(editor->width())
                                .arg(editor->height())
                                .arg(manager->mapToGlobal(QPoint(0, 0)).x())
                                .arg(manager->mapToGlobal(QPoint(0, 0)).y())
                                .arg(manager->width())
                                .arg(manager->height())));
        // The editor must also stay within the main window's frame.
        QVERIFY(window().geometry().contains(editor->geometry()));
        const QString folder = qEnvironmentVariable("QUORVELA_SHOT_DIR");
        // Grabs the whole screen rather than the widget, so the picture shows the editor and the
        // manager together.
        if (!folder.isEmpty() && editor->screen())
            editor->screen()->grabWindow(0).save(folder + QStringLiteral("/template-editor-over-manager.png"));

        // Every section on and every metadata category open, so the category
        // names are on screen.
        for (QCheckBox *toggle : editor->findChildren<QCheckBox *>())
            if (toggle->isVisible() && !toggle->isChecked())
                toggle->click();
        // A checkable disclosure with a right arrow is a closed category; checking it opens that
        // category. Hidden ones are left alone.
        for (QToolButton *disclosure : editor->findChildren<QToolButton *>())
            if (disclosure->isCheckable() && disclosure->arrowType() == Qt::RightArrow && disclosure->isVisible())
                disclosure->setChecked(true);
        // Checked only after every section is on and every category is open.
        QVERIFY(sound(editor, QStringLiteral("template-editor")));
    }

    // The apply sheet, opened from the manager's detail view, is centred
    // over the whole manager.
    void applySheetOverManager()
    {
        // Photos are selected first; the test then waits below for Apply Template to become
        // enabled.
        select(m_photos);
        m_appState->modalState().setActiveModal(UIModalState::ActiveModal::templateManager);
        auto *manager = window().findChild<TemplateManagerView *>();
        QVERIFY(manager);
        // Requires the template service to hold at least one template, since first() is taken
        // without a check.
        manager->selectTemplate(m_appState->templateService().templates().first());
        QPushButton *apply = nullptr;
        for (QPushButton *button : manager->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Apply Template") && button->isVisible())
                apply = button;
        QVERIFY(apply);
        QTRY_VERIFY(apply->isEnabled());
        apply->click();
        auto *sheet = visibleTopLevel<ApplyTemplateView>();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        const QPoint managerCentre = manager->mapToGlobal(manager->rect().center());
        // Same 2-pixel Manhattan tolerance as the editor check.
        QVERIFY((managerCentre - sheet->geometry().center()).manhattanLength() <= 2);
        QVERIFY(sound(sheet, QStringLiteral("apply-template")));
    }

    // A menu entry reads "&" as a mnemonic too: an application's name shows
    // as it is.
    void openWithEntriesShowTheirNames()
    {
        QMenu menu;
        PaneContextMenus::fillOpenWith(
            &menu, {{QStringLiteral("a.desktop"), QStringLiteral("Photos & Videos")}},
            [](const OpenWith::Application &) {}, [] {});
        QVERIFY(!menu.actions().isEmpty());
        // The doubled "&&" is Qt's escape that draws one literal "&" instead of marking a
        // mnemonic.
        QCOMPARE(menu.actions().first()->text(), QStringLiteral("Photos && Videos"));
    }

    void infoSheet()
    {
        // One photo only, so the sheet describes a single file.
        select({m_photos.first()});
        // The info sheet is opened by posting the getInfo notification, not by calling the view.
        NotificationHub::instance().post(NotificationNames::getInfo);
        auto *sheet = visibleTopLevel<FileInfoView>();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        // Both the general metadata and the EXIF loads must finish before the layout is checked.
        QTRY_VERIFY(!sheet->model().isLoadingMetadata() && !sheet->model().isLoadingExifMetadata());
        QVERIFY(sound(sheet, QStringLiteral("info-sheet")));
    }
};

QTEST_MAIN(ScreenLayoutTest)
#include "tst_screenlayout.moc"
