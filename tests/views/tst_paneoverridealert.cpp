/*
 * Checks that the pane's analysis-override alert keeps one left-to-right button order whatever
 * dialog button layout the style reports. Each data row installs a Fusion-based proxy style that
 * answers SH_DialogButtonLayout with one of four Qt layouts. The test raises the alert through a
 * pane state flag, sorts its buttons by position and compares their texts. cleanup restores plain
 * Fusion, so each row starts from the same style.
 */
#include "explorer/ExplorerPaneState.h"
#include "platform/LogSink.h"
#include "state/AppState.h"
#include "views/FileExplorerView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// A style that lays dialog buttons out as one desktop does.
class ButtonLayoutStyle : public QProxyStyle
{
public:
    // Fusion is the base, so only the button layout hint differs between rows.
    explicit ButtonLayoutStyle(QDialogButtonBox::ButtonLayout layout)
        : QProxyStyle(QStringLiteral("Fusion")), m_layout(layout)
    {
    }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_DialogButtonLayout)
            return m_layout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QDialogButtonBox::ButtonLayout m_layout;
};
} // namespace

// The pane's "Override Existing Analysis?" alert keeps its buttons in one
// order on every desktop.
class PaneOverrideAlertTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        LogSink::setSink([](const LogRecord &) {});
    }
    void cleanup() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void buttonsKeepTheirOrderOnEveryDesktop_data()
    {
        QTest::addColumn<int>("layout");
        // The layout is stored as an int, so the data column needs no metatype registration for
        // the enum.
        QTest::newRow("windows") << int(QDialogButtonBox::WinLayout);
        QTest::newRow("mac") << int(QDialogButtonBox::MacLayout);
        QTest::newRow("kde") << int(QDialogButtonBox::KdeLayout);
        QTest::newRow("gnome") << int(QDialogButtonBox::GnomeLayout);
    }
    void buttonsKeepTheirOrderOnEveryDesktop()
    {
        QFETCH(int, layout);
        // QApplication takes ownership of the style it is given.
        QApplication::setStyle(new ButtonLayoutStyle(QDialogButtonBox::ButtonLayout(layout)));
        AppState appState;
        // The flag starts cleared, so the Escape check can show that it stays cleared.
        appState.setForceAnalysisOverride(false);
        // The alert belongs to the pane's window, as in the application.
        QWidget window;
        auto *layoutBox = new QVBoxLayout(&window);
        // The window owns the pane through parenting and deletes it at the end of the test.
        auto &pane = *new FileExplorerView(appState, PaneIdentifier::left, &window);
        layoutBox->addWidget(&pane);
        window.resize(700, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Setting this flag makes the pane raise the alert; it is polled because it appears later.
        pane.state().setShowAnalysisOverrideConfirmation(true);
        QTRY_VERIFY(pane.analysisAlert() && pane.analysisAlert()->isVisible());
        QMessageBox *alert = pane.analysisAlert();
        QList<QAbstractButton *> buttons = alert->buttons();
        std::sort(buttons.begin(), buttons.end(), [alert](QAbstractButton *a, QAbstractButton *b) {
            // Positions are mapped into the alert's coordinates, because the buttons can sit
            // inside nested widgets with different origins.
            return a->mapTo(alert, QPoint()).x() < b->mapTo(alert, QPoint()).x();
        });
        QStringList texts;
        for (QAbstractButton *button : buttons)
            texts.append(button->text());
        QCOMPARE(texts, (QStringList{"Cancel", "Skip Existing", "Override All"}));
        QCOMPARE(alert->defaultButton()->text(), QStringLiteral("Skip Existing"));
        // Escape still cancels: the flag is left alone.
        QTest::keyClick(alert, Qt::Key_Escape);
        // Escape clears the confirmation flag but leaves forceAnalysisOverride false.
        QTRY_VERIFY(!pane.state().showAnalysisOverrideConfirmation());
        QVERIFY(!appState.forceAnalysisOverride());
    }
};

QTEST_MAIN(PaneOverrideAlertTest)
#include "tst_paneoverridealert.moc"
