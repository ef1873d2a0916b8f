/*
 * Drives the full main window to check that the Settings window opened from the info sheet's
 * "Setup Required" alert takes input while the window-modal sheet stays up. It writes one JPEG
 * into a temporary folder, lists it in the left pane, selects it and posts the getInfo
 * notification to bring up the sheet. It then clicks the sheet's analyze button, waits for the
 * alert and presses "Open Settings". Finally it clicks a checkbox in Settings through the window
 * system. Two static helpers find the visible alert under a widget and the visible top-level
 * FileInfoView.
 */
#include "explorer/ExplorerPaneState.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "state/AppState.h"
#include "state/SelectionState.h"
#include "support/ImageFixtures.h"
#include "views/AssembledWindow.h"
#include "views/FileExplorerView.h"
#include "views/MainWindow.h"
#include "views/SettingsWindow.h"
#include "views/ai/AIAnalysisSection.h"
#include "views/info/FileInfoView.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// "Open Settings" in the information sheet's "Setup Required" alert: the
// Settings window comes up above the window-modal sheet and takes input,
// while the sheet stays open behind it.
class SettingsAboveSheetTest : public QObject
{
    Q_OBJECT

    static QMessageBox *visibleAlert(QWidget *owner)
    {
        // findChildren searches recursively, so an alert parented anywhere under the owner is
        // found. Only the first visible one is returned.
        for (QMessageBox *box : owner->findChildren<QMessageBox *>())
            if (box->isVisible())
                return box;
        return nullptr;
    }

    static FileInfoView *visibleSheet()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *sheet = qobject_cast<FileInfoView *>(widget); sheet && sheet->isVisible())
                return sheet;
        return nullptr;
    }

private Q_SLOTS:
    void openSettingsFromTheSheetIsUsableAboveIt()
    {
        QTemporaryDir dir;
        const QString photo = dir.filePath(QStringLiteral("a.jpg"));
        QVERIFY(ImageFixtures::makeJpeg(photo, 32, 24));
        AppState appState;
        appState.navigationState().setLeftPanePath(dir.path());
        AssembledWindow assembled(appState);
        MainWindow &window = assembled.window();
        window.resize(MainWindow::minimumWidth, MainWindow::minimumHeight);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto *pane = window.findChild<FileExplorerView *>(QStringLiteral("leftPane"));
        QVERIFY(pane);
        // The photo is selected only once the folder listing has ended, so the selection refers to
        // a listed file.
        QTRY_VERIFY(!pane->state().isLoading());
        pane->state().setSelection({FileItem(photo)});
        // Marking the left pane active makes the posted getInfo act on that pane's selection.
        appState.selectionState().setActivePane(PaneIdentifier::left);
        NotificationHub::instance().post(NotificationNames::getInfo);
        FileInfoView *sheet = visibleSheet();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QTRY_VERIFY(sheet->aiCard() && sheet->aiCard()->analyzeButton());

        // No local server is installed here, so the readiness check asks for setup.
        sheet->aiCard()->analyzeButton()->click();
        QMessageBox *alert = nullptr;
        // The readiness check can take a while, so up to 20 s are allowed. The assignment inside
        // the condition keeps the found alert for the button search below.
        QTRY_VERIFY_WITH_TIMEOUT((alert = visibleAlert(sheet)) && alert->windowTitle() == "Setup Required", 20'000);
        QPushButton *openSettings = nullptr;
        for (QAbstractButton *button : alert->buttons())
            if (button->text() == QStringLiteral("Open Settings"))
                openSettings = qobject_cast<QPushButton *>(button);
        QVERIFY(openSettings);
        openSettings->click();

        SettingsWindow *settings = window.settingsWindow();
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QVERIFY(sheet->isVisible());
        // This passes only when no modal widget is active or the active one is the sheet itself.
        // Any other modal still up, such as the alert, fails it.
        QVERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == sheet);

        // A real click, delivered to the Settings window as the window system
        // would: a window blocked by the sheet drops it.
        QCheckBox *toggle = nullptr;
        for (QCheckBox *box : settings->findChildren<QCheckBox *>())
            if (box->isVisible() && box->isEnabled()) {
                toggle = box;
                break;
            }
        QVERIFY(toggle);
        const bool before = toggle->isChecked();
        // The point is 8 px in from the checkbox's left edge at half its height. It is mapped into
        // the Settings window's coordinates because the event goes to the window handle, not to
        // the widget.
        const QPoint at = toggle->mapTo(settings, QPoint(8, toggle->height() / 2));
        // Sending the click to the QWindow routes it through Qt's normal delivery, where modal
        // blocking is applied. A click sent straight to the widget would skip that.
        QTest::mouseClick(settings->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        // The toggle is polled because it may only change once the delivered event has been
        // processed.
        QTRY_COMPARE(toggle->isChecked(), !before);
        QVERIFY(sheet->isVisible());
    }
};

QTEST_MAIN(SettingsAboveSheetTest)
#include "tst_settingsabovesheet.moc"
