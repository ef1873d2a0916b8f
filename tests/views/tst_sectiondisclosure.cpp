/*
 * Tests that the metadata sheet's collapsible sections animate when their header is clicked. A
 * header is a tool button found by its accessible name, its body is the next widget in the
 * header's parent layout, and a running QPropertyAnimation among the body's direct children means
 * the body is sliding. Each data row starts from a section's initial open state and clicks twice,
 * away from that state and back. After each click it checks the model's expanded flag, the
 * animation's settings and the final visibility.
 */
#include "batch/MetadataAdjustmentModel.h"
#include "state/AppState.h"
#include "views/batch/MetadataAdjustmentView.h"

#include <QLayout>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QtTest>

namespace {
// Matches on accessibleName, not on the button text. Returns the first match, or nullptr if no
// tool button carries that title.
QToolButton *header(QWidget *sheet, const QString &title)
{
    for (QToolButton *button : sheet->findChildren<QToolButton *>())
        if (button->accessibleName() == title)
            return button;
    return nullptr;
}

// What a section header opens and closes: the widget below it in its column.
QWidget *body(QToolButton *head)
{
    QLayout *column = head->parentWidget()->layout();
    // The header is taken to be item 0 of its parent's layout and the body item 1. Returns nullptr
    // if the parent has no layout or only one item, which the test turns into a failure.
    return column && column->count() > 1 ? column->itemAt(1)->widget() : nullptr;
}

QPropertyAnimation *runningTransition(QWidget *widget)
{
    // Only direct children of the widget are searched, so an animation owned by a nested widget
    // does not count. A nullptr result means nothing is sliding.
    for (auto *animation : widget->findChildren<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly))
        if (animation->state() == QAbstractAnimation::Running)
            return animation;
    return nullptr;
}
} // namespace

// The Edit Metadata sheet's sections open and close by sliding over 0.2 s.
class TestSectionDisclosure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sectionsSlideOpenAndShut_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("startsOpen");
        QTest::newRow("date and time") << "Date/Time" << true;
        QTest::newRow("category") << "Description" << false;
    }
    void sectionsSlideOpenAndShut()
    {
        QFETCH(QString, title);
        QFETCH(bool, startsOpen);
        AppState appState;
        MetadataAdjustmentView sheet(appState);
        sheet.resize(850, 700);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QToolButton *head = header(&sheet, title);
        QVERIFY(head);
        QWidget *content = body(head);
        QVERIFY(content);
        QCOMPARE(content->isVisible(), startsOpen);
        QVERIFY(!runningTransition(content)); // the first showing is not animated

        // The first click flips the section away from its starting state and the second returns
        // it, so opening and closing are both checked. For "Description", which starts closed,
        // open is true and then false.
        for (bool open : {!startsOpen, startsOpen}) {
            head->click();
            QCOMPARE(sheet.model().isExpanded(title), open);
            // Still on screen while it slides, either way.
            QVERIFY(content->isVisible());
            QPropertyAnimation *slide = runningTransition(content);
            QVERIFY(slide);
            QCOMPARE(slide->duration(), 200);
            QCOMPARE(slide->easingCurve().type(), QEasingCurve::InOutQuad);
            // Opening slides to the body's size-hint height and closing slides to 0. The end value
            // is read as an int, so the animated property is an integer height.
            QCOMPARE(slide->endValue().toInt(), open ? content->sizeHint().height() : 0);
            QTRY_VERIFY(!runningTransition(content));
            QCOMPARE(content->isVisible(), open);
            if (open) {
                // Once opened, the height cap is lifted back to QWIDGETSIZE_MAX, so the body is no
                // longer held to the animated height.
                QCOMPARE(content->maximumHeight(), QWIDGETSIZE_MAX);
                QVERIFY(content->height() > 0);
            }
        }
    }
};

QTEST_MAIN(TestSectionDisclosure)
#include "tst_sectiondisclosure.moc"
