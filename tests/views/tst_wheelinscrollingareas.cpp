#include "batch/MetadataAdjustmentModel.h"
#include "explorer/DisplayItemModel.h"
#include "models/AIAnalysisSettings.h"
#include "platform/LogSink.h"
#include "platform/ServiceAddresses.h"
#include "services/OllamaService.h"
#include "state/UIModalState.h"
#include "support/FakeHttpPeer.h"
#include "support/FakeOllama.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"
#include "views/AssembledWindowTest.h"
#include "views/SettingsWindow.h"
#include "views/batch/MetadataAdjustmentView.h"
#include "views/explorer/ExplorerGridView.h"
#include "views/explorer/PaneHeaderBar.h"
#include "views/info/ExifMetadataSection.h"
#include "views/info/FileInfoView.h"
#include "views/info/MetadataEditorSheet.h"
#include "views/info/MetadataEditorView.h"
#include "views/layers/MainLayerHost.h"
#include "views/preferences/PreferencesView.h"
#include "views/templates/TemplateEditorView.h"
#include "views/templates/TemplateManagerView.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

using Modal = UIModalState::ActiveModal;
using Answer = FakeHttpPeer::Answer;

namespace {

bool isValueControl(const QWidget *widget)
{
    if (qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    return qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget);
}

// The scrolling area whose viewport holds `widget`, within its window.
QAbstractScrollArea *scrollingAreaOf(const QWidget *widget)
{
    for (QWidget *up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(up->parentWidget());
        if (area && area->viewport() == up)
            return area;
    }
    return nullptr;
}

QString valueOf(const QWidget *control)
{
    if (auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    if (auto *slider = qobject_cast<const QAbstractSlider *>(control))
        return QString::number(slider->value());
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(control))
        return spin->text();
    return {};
}

QString nameOf(const QWidget *control)
{
    return control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                           : control->objectName();
}

// The innermost widget under the middle of `control`, where the window
// system delivers a wheel turned there.
QWidget *underPointer(QWidget *control)
{
    QWidget *window = control->window();
    QWidget *hit = window->childAt(control->mapTo(window, control->rect().center()));
    return hit ? hit : window;
}

// One notch of a mouse wheel over the middle of `control` (`down` towards
// the user), delivered as the window system delivers it: a spontaneous event
// to the innermost widget under the pointer, which the application may hand
// on to its parents and which may give a widget the focus.
void turnWheel(QWidget *control, bool down)
{
    QWidget *target = underPointer(control);
    const QPointF local = target->mapFrom(control, QPointF(control->rect().center()));
    QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
}

QAbstractButton *buttonNamed(QWidget *root, const QString &text)
{
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        if (button->text() == text || button->toolTip() == text)
            return button;
    return nullptr;
}

} // namespace

// The mouse wheel over the value controls of every scrolling window and area
// the window opens: Settings with each of its tabs, the information sheet,
// the metadata editors, the batch sheets and the template editor. Without
// the focus a control keeps its value and the area scrolls; with the focus
// the control takes the wheel.
class WheelInScrollingAreasTest : public AssembledWindowTest
{
    Q_OBJECT
private:
    std::unique_ptr<FakeHttpPeer> m_peer;
    QString m_folder;
    QStringList m_checked;

    // Turns the wheel over every value control shown inside a scrolling area
    // of `root` while the control does not have the focus: one notch the way
    // the area can scroll, then one back. Neither changes the value, nor
    // focuses the control; the first scrolls the area if it can scroll.
    void wheelOverEveryValueControl(QWidget *root, const QString &place)
    {
        QCoreApplication::processEvents();
        for (QWidget *control : root->findChildren<QWidget *>()) {
            QAbstractScrollArea *area = scrollingAreaOf(control);
            if (!isValueControl(control) || !area || !control->isVisible() || !control->isEnabled())
                continue;
            const QString what = place + QStringLiteral(": ") + nameOf(control);
            if (QWidget *focus = QApplication::focusWidget();
                focus && (focus == control || control->isAncestorOf(focus)))
                focus->clearFocus();
            QScrollBar *bar = area->verticalScrollBar();
            const QString value = valueOf(control);
            // The second notch turns back: a value at either end of its range
            // could move only one way.
            bool firstDown = true;
            for (int notch = 0; notch < 2; ++notch) {
                if (auto *scrollArea = qobject_cast<QScrollArea *>(area))
                    scrollArea->ensureWidgetVisible(control, 0, 0);
                QWidget *hit = underPointer(control);
                QVERIFY2(hit == control || control->isAncestorOf(hit),
                         qPrintable(what + QStringLiteral(" is covered")));
                const int scrolled = bar->value();
                if (notch == 0)
                    firstDown = scrolled < bar->maximum();
                turnWheel(control, notch == 0 ? firstDown : !firstDown);
                QVERIFY2(valueOf(control) == value, qPrintable(what + QStringLiteral(" became ") + valueOf(control)));
                QVERIFY2(!control->hasFocus(), qPrintable(what + QStringLiteral(" took the focus")));
                if (notch == 0 && bar->maximum() > 0)
                    QVERIFY2(bar->value() != scrolled, qPrintable(what + QStringLiteral(": the area did not scroll")));
            }
            m_checked.append(what);
        }
    }

    void showSheet(Modal modal)
    {
        m_appState->modalState().setActiveModal(modal);
        QTRY_VERIFY(window().layerHost()->modalContent() && window().layerHost()->modalContent()->isVisible());
    }

    void closeSheet()
    {
        MainLayerHost::dismissActiveModal(m_appState->modalState());
        QTRY_VERIFY(!window().layerHost()->modalContent());
    }

    // Settings on its AI tab, with the local server's two models listed and
    // "llava:7b" chosen.
    QComboBox *openSettingsOnModels()
    {
        window().showSettings();
        SettingsWindow *settings = window().settingsWindow();
        if (!settings || !QTest::qWaitForWindowExposed(settings))
            return nullptr;
        QTabWidget *tabs = settings->preferences()->tabs();
        tabs->setCurrentIndex(tabs->count() - 1);
        auto *models = settings->findChild<QComboBox *>(QStringLiteral("modelPicker"));
        if (!models || !QTest::qWaitFor([models] { return models->count() == 2; }, 20000))
            return nullptr;
        return models;
    }

private Q_SLOTS:
    void initTestCase()
    {
        LogSink::setSink([](const LogRecord &) {});
    }

    void init()
    {
        QVERIFY(m_dir.isValid());
        m_checked.clear();
        m_peer = std::make_unique<FakeHttpPeer>();
        m_peer->script("/api/tags", Answer::json(200, R"({"models":[
            {"name":"llama3.2:3b","modified_at":"2024-05-01T12:34:56Z","size":2000000000,"digest":"a"},
            {"name":"llava:7b","modified_at":"2024-05-01T12:34:56Z","size":4000000000,"digest":"b"}]})"));
        m_peer->script("/", Answer::text(200, "Ollama is running"));
        ServiceAddresses::setAddress(ServiceAddresses::ollamaKey, m_peer->baseURL().toString());
        makeAppState();
        m_appState->ollamaService().setStandardPaths({FakeOllama::write(m_dir.filePath(QStringLiteral("ollama")))});
        AIAnalysisSettings settings = m_appState->analysisSettings();
        settings.selectedProvider = LLMProviderType::ollama;
        settings.selectedModel = QStringLiteral("llava:7b");
        m_appState->setAnalysisSettings(settings);

        m_folder = TestFiles::createFolder(m_dir.filePath(QStringLiteral("photos")));
        const QString photo = m_folder + QStringLiteral("/photo.jpg");
        QVERIFY(ImageFixtures::makeJpeg(photo, 40, 30));
        QVERIFY(ImageFixtures::runExifTool(
            photo, {QStringLiteral("-Artist=Someone"), QStringLiteral("-AllDates=2020:01:02 03:04:05")}));
        TestFiles::createFile(m_folder + QStringLiteral("/index.md"), "# Photos\n");
        QVERIFY(showWindow(m_folder, m_folder, {}));
    }

    void cleanup()
    {
        closeWindowAndState();
        m_peer.reset();
    }

    void unfocusedValueControlsLeaveTheWheelToTheirArea()
    {
        // Settings, every tab.
        QComboBox *models = openSettingsOnModels();
        QVERIFY(models);
        SettingsWindow *settings = window().settingsWindow();
        QTabWidget *tabs = settings->preferences()->tabs();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            wheelOverEveryValueControl(settings, QStringLiteral("Settings ") + tabs->tabText(tab));
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(m_appState->analysisSettings().selectedModel, QStringLiteral("llava:7b"));
        QCOMPARE(m_appState->analysisSettings().selectedProvider, LLMProviderType::ollama);
        settings->close();

        // The information sheet of the photo, and the editor of all its tags.
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        FileExplorerView *left = pane(PaneIdentifier::left);
        left->gridView().setFocus();
        m_appState->selectionState().setActivePane(PaneIdentifier::left);
        QTest::mouseClick(left->gridView().viewport(), Qt::LeftButton, Qt::NoModifier,
                          left->gridView().visualRect(left->model().index(0)).center());
        QCOMPARE(m_appState->selectionState().currentSelection().size(), 1);
        press(Qt::Key_I, Qt::ControlModifier);
        FileInfoView *info = nullptr;
        QTRY_VERIFY((info = left->findChild<FileInfoView *>()) && info->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(info));
        // The tags are listed once the file has been read.
        ExifMetadataSection *tags = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((tags = info->findChild<ExifMetadataSection *>()) &&
                                     tags->editAllButton()->isVisible() && tags->editAllButton()->isEnabled(),
                                 20000);
        wheelOverEveryValueControl(info, QStringLiteral("information sheet"));
        if (QTest::currentTestFailed())
            return;
        tags->editAllButton()->click();
        MetadataEditorSheet *editor = nullptr;
        QTRY_VERIFY((editor = info->window()->findChild<MetadataEditorSheet *>()) && editor->isVisible());
        wheelOverEveryValueControl(editor, QStringLiteral("metadata editor"));
        if (QTest::currentTestFailed())
            return;
        editor->reject();
        info->reject();

        // The folder's index editor.
        QTRY_VERIFY(left->headerBar().indexButton()->isVisible());
        left->headerBar().indexButton()->click();
        MetadataEditorView *index = nullptr;
        QTRY_VERIFY((index = left->findChild<MetadataEditorView *>()) && index->isVisible());
        wheelOverEveryValueControl(index, QStringLiteral("index editor"));
        if (QTest::currentTestFailed())
            return;
        index->reject();

        // The batch sheets, the metadata one in each of its date modes.
        for (Modal modal : {Modal::rename, Modal::resize}) {
            showSheet(modal);
            wheelOverEveryValueControl(window().layerHost()->modalContent(), QStringLiteral("batch sheet"));
            if (QTest::currentTestFailed())
                return;
            closeSheet();
        }
        showSheet(Modal::metadataAdjustment);
        auto *metadata = qobject_cast<MetadataAdjustmentView *>(window().layerHost()->modalContent());
        QVERIFY(metadata);
        using DateMode = MetadataAdjustmentModel::DateMode;
        for (DateMode mode :
             {DateMode::shiftByOffset, DateMode::setDateOnly, DateMode::setDateAndTime, DateMode::relativeToFirst}) {
            metadata->model().setModeOn(mode, true);
            wheelOverEveryValueControl(metadata, QStringLiteral("metadata sheet"));
            if (QTest::currentTestFailed())
                return;
        }
        closeSheet();

        // A new template with its resize and metadata parts switched on, in
        // each of its date options.
        showSheet(Modal::templateManager);
        QWidget *manager = window().layerHost()->modalContent();
        buttonNamed(manager, QStringLiteral("Create new template"))->click();
        TemplateEditorView *templateEditor = nullptr;
        QTRY_VERIFY((templateEditor = manager->findChild<TemplateEditorView *>()) && templateEditor->isVisible());
        for (QCheckBox *toggle : templateEditor->findChildren<QCheckBox *>())
            if (toggle->accessibleName() == QStringLiteral("Enabled") && toggle->isVisible() && !toggle->isChecked())
                toggle->click();
        for (const QString &option : {QStringLiteral("Shift by Offset"), QStringLiteral("Set Date Only"),
                                      QStringLiteral("Set Date and Time")}) {
            QCheckBox *toggle = nullptr;
            for (QCheckBox *candidate : templateEditor->findChildren<QCheckBox *>())
                if (candidate->accessibleName() == option)
                    toggle = candidate;
            QVERIFY2(toggle && toggle->isVisible(), qPrintable(option));
            if (!toggle->isChecked())
                toggle->click();
            wheelOverEveryValueControl(templateEditor, QStringLiteral("template editor"));
            if (QTest::currentTestFailed())
                return;
        }

        // The places that hold value controls were all reached.
        const QString checked = m_checked.join(u'\n');
        for (const QString &expected :
             {QStringLiteral("Settings AI Analysis: modelPicker"),
              QStringLiteral("Settings AI Analysis: providerPicker"), QStringLiteral("batch sheet: QComboBox"),
              QStringLiteral("batch sheet: QSlider"), QStringLiteral("metadata sheet: QTimeEdit"),
              QStringLiteral("template editor: QComboBox"), QStringLiteral("template editor: QSlider"),
              QStringLiteral("template editor: QDateTimeEdit")})
            QVERIFY2(checked.contains(expected), qPrintable(expected + QStringLiteral(" not reached in:\n") + checked));
    }

    // A control that has the focus takes the wheel, and what it shows then
    // is what is kept.
    void aFocusedValueControlTakesTheWheel()
    {
        QComboBox *models = openSettingsOnModels();
        QVERIFY(models);
        QCOMPARE(models->currentText(), QStringLiteral("llava:7b"));
        SettingsWindow *settings = window().settingsWindow();
        settings->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(settings));
        qobject_cast<QScrollArea *>(scrollingAreaOf(models))->ensureWidgetVisible(models, 0, 0);
        models->setFocus();
        QVERIFY(models->hasFocus());
        QScrollBar *bar = scrollingAreaOf(models)->verticalScrollBar();
        const int scrolled = bar->value();
        turnWheel(models, true);
        QCOMPARE(models->currentText(), QStringLiteral("llama3.2:3b"));
        QCOMPARE(bar->value(), scrolled);
        QCOMPARE(m_appState->analysisSettings().selectedModel, QStringLiteral("llama3.2:3b"));
    }
};

QTEST_MAIN(WheelInScrollingAreasTest)
#include "tst_wheelinscrollingareas.moc"
