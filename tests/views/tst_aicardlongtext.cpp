#include "views/ai/AIAnalysisSection.h"

#include "support/FakeItems.h"
#include "views/ai/TagChip.h"
#include "views/ai/TagsView.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

namespace {
AnalysisResult analysisWith(const QString &description)
{
    return AnalysisResult{description,
                          {QStringLiteral("boat")},
                          QStringLiteral("llava:7b"),
                          QDateTime(QDate(2026, 3, 4), QTime(15, 30), Qt::UTC)};
}

QString longDescription(qsizetype size)
{
    QString text;
    text.reserve(size + 16);
    int word = 0;
    while (text.size() < size)
        text += QStringLiteral("word%1 ").arg(word++);
    return text;
}
} // namespace

// An analysis of any length opens the card at once: the card shows a bounded
// part of the description and offers the whole in a viewer that lays out only
// what is on screen.
class TestAICardLongText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortDescriptionIsShownWhole()
    {
        const QString description = QStringLiteral("A red boat.\nOn a lake.");
        AIAnalysisSection card(FakeItems::item("a.jpg"), analysisWith(description), true, false, {});
        card.show();
        QCOMPARE(card.descriptionLabel()->text(), description);
        QCOMPARE(card.showAllButton(), nullptr);
    }

    void longDescriptionIsBounded_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("one megabyte of words") << longDescription(1'000'000);
        QTest::newRow("one unbroken word") << QString(1'000'000, QLatin1Char('x'));
        QTest::newRow("many short lines") << QString("line\n").repeated(200'000);
    }
    void longDescriptionIsBounded()
    {
        QFETCH(QString, description);
        AIAnalysisSection card(FakeItems::item("a.jpg"), analysisWith(description), true, false, {});
        card.resize(420, 600);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        const QString shown = card.descriptionLabel()->text();
        QVERIFY2(shown.size() <= AIAnalysisSection::kShownDescriptionLength + 1,
                 qPrintable(QString::number(shown.size())));
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(description.startsWith(shown.chopped(1)));
        QVERIFY(shown.count(QLatin1Char('\n')) <= AIAnalysisSection::kShownDescriptionLines);

        QPushButton *showAll = card.showAllButton();
        QVERIFY(showAll);
        QVERIFY(showAll->isVisible());
        showAll->click();
        auto *viewer = card.findChild<QDialog *>(QStringLiteral("descriptionViewer"));
        QVERIFY(viewer);
        QTRY_VERIFY(viewer->isVisible());
        auto *text = viewer->findChild<QPlainTextEdit *>();
        QVERIFY(text);
        QVERIFY(text->isReadOnly());
        // The viewer holds the whole text in lines short enough to lay out
        // one screen at a time.
        qsizetype total = 0;
        for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
            QVERIFY(block.length() <= AIAnalysisSection::kViewerLineLength + 1);
            total += block.text().size();
        }
        QCOMPARE(total, description.size() - description.count(QLatin1Char('\n')));
        viewer->close();
    }

    // Keywords are bounded too: a number of chips, each of a bounded text,
    // and a last chip that counts the rest.
    void manyOrLongTagsAreBounded()
    {
        QStringList tags;
        for (int i = 0; i < 100'000; ++i)
            tags << QStringLiteral("tag%1").arg(i);
        tags[1] = QString(1'000'000, QLatin1Char('t'));
        AIAnalysisSection card(FakeItems::item("a.jpg"),
                               AnalysisResult{QStringLiteral("Short."), tags, QStringLiteral("m"), QDateTime()}, true,
                               false, {});
        card.show();
        const QList<TagChip *> chips = card.tagsView()->chips();
        QCOMPARE(chips.size(), TagsView::kShownTags + 1);
        QCOMPARE(chips.first()->text(), QStringLiteral("tag0"));
        QVERIFY(chips.at(1)->text().size() <= TagsView::kShownTagLength + 1);
        QVERIFY(chips.at(1)->text().endsWith(QChar(0x2026)));
        QCOMPARE(chips.last()->text(), QStringLiteral("+%1 more").arg(100'000 - TagsView::kShownTags));
    }
};

QTEST_MAIN(TestAICardLongText)
#include "tst_aicardlongtext.moc"
