/*
 * Checks the delete confirmation and the new-folder dialog as real modal widgets. Each test first
 * arms a polling timer with whenModal and then calls the command. The command blocks in the
 * dialog's own event loop until the timer's callback reads the dialog and answers it with a key
 * press. The timer has to be armed first, because the command call does not return until the
 * dialog closes. openPane builds a real window around a FileExplorerView, and cleanup destroys
 * that window before giving back the app state the pane was built on.
 */
#include "explorer/ExplorerPaneState.h"
#include "explorer/PaneFileCommands.h"
#include "platform/LogSink.h"
#include "state/AppState.h"
#include "support/TestFiles.h"
#include "views/FileExplorerView.h"
#include "views/PaneTest.h"
#include "views/explorer/NewFolderDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

// The pane's own questions, as the user sees them: the delete confirmation
// and the new-folder prompt, both modal and answered before the command goes on.
class PaneFilePromptsTest : public PaneTest
{
    Q_OBJECT
private:
    // Owns the window and, through Qt parenting, the pane. m_pane does not own anything and is
    // valid only until cleanup resets the window.
    std::unique_ptr<QWidget> m_window;
    FileExplorerView *m_pane = nullptr;

    void openPane(const QString &folder)
    {
        // The path is set before the view is constructed, so the pane opens that folder.
        setPanePath(PaneIdentifier::left, folder);
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_pane = new FileExplorerView(*m_appState, PaneIdentifier::left, m_window.get());
        layout->addWidget(m_pane);
        m_window->resize(700, 500);
        m_window->show();
        // Wait until the window is on screen and the folder has loaded, so that commands act on a
        // listed folder.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(!m_pane->state().isLoading());
    }

    // Runs `answer` on the modal dialog once it is up; the dialog's own loop
    // is running by then.
    static void whenModal(std::function<void(QWidget *)> answer)
    {
        // The timer has no parent; it deletes itself with deleteLater once it has answered.
        auto *poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
            QWidget *modal = QApplication::activeModalWidget();
            // A modal widget can exist before it is shown, so polling goes on until it is visible.
            if (!modal || !modal->isVisible())
                return;
            // The timer stops before answering, so the key press that closes the dialog cannot
            // trigger a second answer. deleteLater is used because the timer is still running its
            // own slot.
            poll->stop();
            poll->deleteLater();
            answer(modal);
        });
        poll->start();
    }

    // Content writer for createFolderWith: every file gets the same one byte.
    static QByteArray bytes(const QString &) { return "x"; }

    // The texts are sorted, so the comparison does not depend on the order of the style's button
    // layout.
    static QStringList buttonTexts(const QMessageBox *box)
    {
        QStringList texts;
        for (QAbstractButton *button : box->buttons())
            texts.append(button->text());
        texts.sort();
        return texts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        LogSink::setSink([](const LogRecord &) {});
    }
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The combined filter pairs IMG_1.JPG with IMG_1.CR2.
        makeAppState(FileTypeFilter::combined);
    }
    void cleanup()
    {
        // The window and pane go first, because the pane was built on *m_appState.
        m_window.reset();
        releaseAppState();
    }

    // A pair counts twice; Escape cancels, Return deletes.
    void deleteConfirmation()
    {
        const QString folder =
            TestFiles::createFolderWith(m_dir.filePath("del"), {"IMG_1.JPG", "IMG_1.CR2", "b.jpg"}, bytes);
        openPane(folder);
        // Both halves of the pair are selected, so the dialog counts two items.
        m_appState->selectionState().setLeftPaneSelection(
            {FileItem(folder + "/IMG_1.JPG"), FileItem(folder + "/IMG_1.CR2")});
        QString text, informative;
        QStringList buttons;
        QString defaultButton;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Armed before the call, because deleteSelectedItems blocks while the dialog is open.
        whenModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            text = box->text();
            informative = box->informativeText();
            icon = box->icon();
            buttons = buttonTexts(box);
            // defaultButton() can be null, so it is checked before its text is read.
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        // The checks that follow rely on the dialog having been answered before this call returns.
        m_pane->fileCommands().deleteSelectedItems();
        QCOMPARE(text, QStringLiteral("Delete 2 item(s)?"));
        QCOMPARE(informative, QStringLiteral("Items will be moved to Trash."));
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(buttons, (QStringList{"Cancel", "Delete"}));
        QCOMPARE(defaultButton, QStringLiteral("Delete"));
        // Cancelling starts no command and leaves every file in place.
        QVERIFY(!m_pane->fileCommands().isBusy());
        QCOMPARE(TestFiles::entryNames(folder), (QStringList{"IMG_1.CR2", "IMG_1.JPG", "b.jpg"}));

        // Return presses the default button, Delete.
        whenModal([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Return); });
        m_pane->fileCommands().deleteSelectedItems();
        // The delete runs after the dialog closes, so busy state and files are polled.
        QTRY_VERIFY(!m_pane->fileCommands().isBusy());
        QTRY_COMPARE(TestFiles::entryNames(folder), (QStringList{"b.jpg"}));
    }

    // The field starts as "untitled folder", all selected; Escape creates
    // nothing, Return creates the folder typed.
    void newFolderPrompt()
    {
        const QString folder = TestFiles::createFolderWith(m_dir.filePath("new"), {"a.jpg"}, bytes);
        openPane(folder);
        QString title, field;
        QStringList labels;
        bool allSelected = false;
        whenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<NewFolderDialog *>(modal);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            for (QLabel *label : dialog->findChildren<QLabel *>())
                labels.append(label->text());
            field = dialog->nameField()->text();
            // If the selection equals the whole text, typing replaces the default name.
            allSelected = dialog->nameField()->selectedText() == field;
            QCOMPARE(dialog->nameField()->size(), QSize(260, 24));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        m_pane->fileCommands().createNewFolder();
        QCOMPARE(title, QStringLiteral("New Folder"));
        QVERIFY(labels.contains("New Folder") && labels.contains("Enter a name for the new folder:"));
        QCOMPARE(field, QStringLiteral("untitled folder"));
        QVERIFY(allSelected);
        // Escape creates nothing.
        QCOMPARE(TestFiles::entryNames(folder), (QStringList{"a.jpg"}));

        QStringList buttonsInOrder;
        whenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<NewFolderDialog *>(modal);
            QVERIFY(dialog);
            QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
            // Sorting by x gives the left-to-right order; a trailing "*" marks the default button.
            std::sort(buttons.begin(), buttons.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
            for (QPushButton *button : buttons)
                buttonsInOrder.append(button->text() + (button->isDefault() ? "*" : ""));
            // Because the default name is fully selected, typing "Shots" replaces it.
            QTest::keyClicks(dialog->nameField(), "Shots");
            QTest::keyClick(dialog->nameField(), Qt::Key_Return);
        });
        m_pane->fileCommands().createNewFolder();
        QCOMPARE(buttonsInOrder, (QStringList{"Cancel", "Create*"}));
        QTRY_COMPARE(TestFiles::entryNames(folder), (QStringList{"Shots", "a.jpg"}));
    }
};

QTEST_MAIN(PaneFilePromptsTest)
#include "tst_panefileprompts.moc"
