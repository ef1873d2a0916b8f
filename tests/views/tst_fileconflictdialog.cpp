/*
 * Tests FileConflictDialog and ConflictRow as real widgets. One helper builds a given number of
 * conflicts with fixed sizes and times. Another counts typed children inside the dialog's scroll
 * area named conflictList. Data-driven cases check the texts, row and divider counts, overflow
 * label and apply-to-all box for one to seven conflicts, then check that each way of closing emits
 * resolved exactly once with the expected ConflictResolution. A last case checks that a row with
 * missing facts shows only what is known and keeps its labels plain text.
 */
#include "views/explorer/ConflictRow.h"
#include "views/explorer/FileConflictDialog.h"
#include "views/sidebar/ElidedLabel.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

namespace {
using Resolution = FileSystemService::ConflictResolution;

// Builds count conflicts whose paths differ only by the index: count 2 gives /from/IMG_0.JPG and
// /from/IMG_1.JPG. Sizes and times are the same in each, with the source larger and later than the
// existing file. A count of zero gives an empty list.
QList<FileSystemService::ConflictInfo> conflicts(int count)
{
    QList<FileSystemService::ConflictInfo> list;
    for (int i = 0; i < count; ++i) {
        FileSystemService::ConflictInfo info;
        info.sourceURL = QStringLiteral("/from/IMG_%1.JPG").arg(i);
        info.destinationURL = QStringLiteral("/to/IMG_%1.JPG").arg(i);
        info.existingFileSize = 2400000;
        info.existingFileDate = QDateTime(QDate(2024, 5, 1), QTime(9, 30));
        info.sourceFileSize = 2500000;
        info.sourceFileDate = QDateTime(QDate(2024, 6, 1), QTime(10, 0));
        list.append(info);
    }
    return list;
}

// Counts the direct children of the conflict list's content widget that inherit className.
// inherits() follows the meta-object chain, so a QLabel also counts as a QFrame. The dialog must
// contain a scroll area named conflictList that has a content widget.
int countOf(const QWidget &dialog, const char *className)
{
    int count = 0;
    for (QObject *child : dialog.findChild<QScrollArea *>(QStringLiteral("conflictList"))->widget()->children())
        count += child->inherits(className) ? 1 : 0;
    return count;
}
} // namespace

// The conflict dialog: its texts for one to many conflicts, and the one
// answer each way of closing it gives.
class FileConflictDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Columns are the conflict count, then the expected message, row count, divider count,
    // overflow label text and checkbox text. An empty string means the widget is absent. Rows cap
    // at five: six conflicts show five rows plus a label for the one left over, and seven leave
    // two over.
    void layoutForTheNumberOfConflicts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("dividers");
        QTest::addColumn<QString>("more");
        QTest::addColumn<QString>("checkBox");
        QTest::newRow("1") << 1 << "A file with this name already exists at the destination." << 1 << 0 << ""
                           << "";
        QTest::newRow("2") << 2 << "2 files already exist at the destination." << 2 << 1 << ""
                           << "Apply to all 2 files";
        QTest::newRow("5") << 5 << "5 files already exist at the destination." << 5 << 4 << ""
                           << "Apply to all 5 files";
        QTest::newRow("6") << 6 << "6 files already exist at the destination." << 5 << 4 << "...and 1 more file(s)"
                           << "Apply to all 6 files";
        QTest::newRow("7") << 7 << "7 files already exist at the destination." << 5 << 4 << "...and 2 more file(s)"
                           << "Apply to all 7 files";
    }
    void layoutForTheNumberOfConflicts()
    {
        QFETCH(int, count);
        QFETCH(QString, message);
        QFETCH(int, rows);
        QFETCH(int, dividers);
        QFETCH(QString, more);
        QFETCH(QString, checkBox);
        FileConflictDialog dialog(conflicts(count));
        QCOMPARE(dialog.width(), FileConflictDialog::dialogWidth);
        QCOMPARE(dialog.messageLabel()->text(), message);
        QCOMPARE(countOf(dialog, "ConflictRow"), rows);
        // Dividers are the QFrame children that are not QLabels, since QLabel derives from QFrame.
        // With n rows shown there are n - 1 dividers.
        QCOMPARE(countOf(dialog, "QFrame") - countOf(dialog, "QLabel"), dividers);
        auto *moreLabel = dialog.findChild<QLabel *>(QStringLiteral("moreFiles"));
        // A missing moreFiles label compares as an empty string, which matches the empty
        // expectation of the one-to-five cases.
        QCOMPARE(moreLabel ? moreLabel->text() : QString(), more);
        QCOMPARE(dialog.applyToAllBox() ? dialog.applyToAllBox()->text() : QString(), checkBox);
        if (dialog.applyToAllBox())
            QVERIFY(!dialog.applyToAllBox()->isChecked());
        QVERIFY(dialog.findChild<QScrollArea *>(QStringLiteral("conflictList"))->maximumHeight() <= 300);
        // Replace is the default button, which is why Return gives replace in the closing test.
        QCOMPARE(dialog.replaceButton()->isDefault(), true);
    }

    // Each row names a way of closing and the ConflictResolution expected, stored as int in the
    // data table. Keep Both gives keepBoth whether or not the apply-to-all box is ticked.
    void everyWayOfClosingGivesExactlyOneAnswer_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("expected");
        QTest::newRow("Escape") << "escape" << false << int(Resolution::abort);
        QTest::newRow("Return") << "return" << false << int(Resolution::replace);
        QTest::newRow("Ctrl+K") << "ctrlk" << false << int(Resolution::keepBoth);
        QTest::newRow("Keep Both, box off") << "keep" << false << int(Resolution::keepBoth);
        QTest::newRow("Keep Both, box on") << "keep" << true << int(Resolution::keepBoth);
        QTest::newRow("Cancel") << "cancel" << false << int(Resolution::abort);
        QTest::newRow("Replace") << "replace" << false << int(Resolution::replace);
        QTest::newRow("window closed") << "close" << false << int(Resolution::abort);
    }
    void everyWayOfClosingGivesExactlyOneAnswer()
    {
        QFETCH(QString, how);
        QFETCH(bool, checked);
        QFETCH(int, expected);
        // Two conflicts, because with only one the apply-to-all box is absent and could not be
        // ticked below.
        FileConflictDialog dialog(conflicts(2));
        QSignalSpy answers(&dialog, &FileConflictDialog::resolved);
        dialog.show();
        // Key events reach the dialog only once its window is active, so wait before sending any.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.applyToAllBox()->setChecked(checked);
        // Return goes to the focused widget when there is one, as a real key press would; any
        // unknown name falls through to close().
        if (how == "escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else if (how == "return")
            QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Return);
        else if (how == "ctrlk")
            QTest::keyClick(&dialog, Qt::Key_K, Qt::ControlModifier);
        else if (how == "keep")
            dialog.keepBothButton()->click();
        else if (how == "cancel")
            dialog.cancelButton()->click();
        else if (how == "replace")
            dialog.replaceButton()->click();
        else
            dialog.close();
        // Exactly one emission for each way of closing, and its first argument carries the
        // resolution.
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.at(0).at(0).value<Resolution>(), Resolution(expected));
        QVERIFY(!dialog.isVisible());
    }

    void rowShowsWhatIsKnownOnOneLine()
    {
        FileSystemService::ConflictInfo bare;
        // The name holds a newline, markup-like text and a run of escaped non-ASCII characters, to
        // check that the row flattens the newline and shows the markup literally.
        bare.destinationURL = QStringLiteral("/to/line\none <b>bold \u05E9\u05DC\u05D5\u05DD.jpg");
        // columnTexts drops the parts that are unknown. A default size and date leave only the
        // heading. A size alone adds its formatted text: 2500000 bytes gives 2.5 MB.
        QCOMPARE(ConflictRow::columnTexts("Existing", bare.existingFileSize, bare.existingFileDate),
                 QStringList{"Existing"});
        QCOMPARE(ConflictRow::columnTexts("New", 2500000, {}), (QStringList{"New", "2.5 MB"}));
        ConflictRow row(bare);
        auto *name = row.findChild<ElidedLabel *>(QStringLiteral("conflictName"));
        QVERIFY(name);
        QVERIFY(!name->text().contains(u'\n'));
        QVERIFY(name->text().contains("<b>bold"));
        QStringList labels;
        for (QLabel *label : row.findChildren<QLabel *>())
            if (!label->text().isEmpty())
                labels.append(label->text());
        labels.sort();
        QCOMPARE(labels, (QStringList{"Existing", "New"}));
        // Every non-empty label is plain text, so a name like <b>bold is never rendered as markup.
        for (QLabel *label : row.findChildren<QLabel *>())
            if (!label->text().isEmpty())
                QCOMPARE(label->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(FileConflictDialogTest)
#include "tst_fileconflictdialog.moc"
