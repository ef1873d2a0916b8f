#include "platform/DateFormat.h"
#include "views/ai/AIAnalysisSection.h"
#include "views/ai/TagChip.h"
#include "views/ai/TagsView.h"

#include "support/FakeItems.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

AnalysisResult analysis(const QStringList &tags, const QString &description = QStringLiteral("A red boat."))
{
    return AnalysisResult{description, tags, QStringLiteral("llava:7b"),
                          QDateTime(QDate(2026, 3, 4), QTime(15, 30), Qt::UTC)};
}

} // namespace

// The AI card of the information sheet in its states, and its keyword chips.
class TestAIAnalysisSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardStates_data()
    {
        QTest::addColumn<bool>("hasAnalysis");
        QTest::addColumn<bool>("analyzing");
        QTest::addColumn<QString>("buttonText");
        QTest::newRow("analysis") << true << false << "Re-analyze";
        QTest::newRow("analysis, analysing") << true << true << "Re-analyze";
        QTest::newRow("none") << false << false << "Analyze with AI";
        QTest::newRow("none, analysing") << false << true << "Analyze with AI";
    }
    void cardStates()
    {
        QFETCH(bool, hasAnalysis);
        QFETCH(bool, analyzing);
        QFETCH(QString, buttonText);
        int presses = 0;
        AIAnalysisSection card(FakeItems::item("a.jpg"), hasAnalysis ? std::optional(analysis({"boat"})) : std::nullopt,
                               true, analyzing, [&presses] { ++presses; });
        card.show();
        QCOMPARE(card.analyzeButton()->text(), buttonText);
        QCOMPARE(card.analyzeButton()->isEnabled(), !analyzing);
        QCOMPARE(card.progressIndicator() != nullptr, analyzing);
        // A press while analysing does nothing; otherwise it only asks.
        QTest::mouseClick(card.analyzeButton(), Qt::LeftButton);
        QCOMPARE(presses, analyzing ? 0 : 1);
        const QStringList texts = [&card] {
            QStringList result;
            for (QLabel *label : card.findChildren<QLabel *>())
                result.append(label->text());
            return result;
        }();
        QCOMPARE(texts.contains("No AI analysis yet"), !hasAnalysis);
        QCOMPARE(texts.contains("Click the button to analyze this image"), !hasAnalysis);
        QCOMPARE(texts.contains("Description"), hasAnalysis);
        QCOMPARE(texts.contains("llava:7b"), hasAnalysis);
    }

    void tagsInStoredOrderAndNoneWithoutTags()
    {
        AIAnalysisSection withTags(FakeItems::item("a.jpg"), analysis({"sea", "boat", "sea", "<b>red</b>"}), true,
                                   false, {});
        QVERIFY(withTags.findChild<QLabel *>("tagsHeading"));
        QStringList chips;
        for (TagChip *chip : withTags.tagsView()->chips()) {
            QCOMPARE(chip->textFormat(), Qt::PlainText);
            chips.append(chip->text());
        }
        QCOMPARE(chips, (QStringList{"sea", "boat", "sea", "<b>red</b>"}));
        const QString folder = qEnvironmentVariable("QUORVELA_SHOT_DIR");
        if (!folder.isEmpty()) {
            withTags.resize(420, withTags.heightForWidth(420) > 0 ? withTags.heightForWidth(420) : 300);
            withTags.grab().save(folder + "/ai-card.png");
        }

        AIAnalysisSection withoutTags(FakeItems::item("a.jpg"), analysis({}), true, false, {});
        QVERIFY(!withoutTags.findChild<QLabel *>("tagsHeading"));
        QVERIFY(!withoutTags.tagsView());
        QVERIFY(withoutTags.findChildren<TagChip *>().isEmpty());
    }

    // A long description, one word or many, wraps inside the card instead of
    // widening the sheet, and stays selectable for copying.
    void longDescriptionWrapsWithinTheCard()
    {
        for (const QString &description : {QString(10000, QChar('x')), QString("word ").repeated(2000)}) {
            QWidget sheet;
            sheet.setFixedWidth(420);
            auto *card =
                new AIAnalysisSection(FakeItems::item("a.jpg"), analysis({"a"}, description), true, false, {}, &sheet);
            card->setGeometry(0, 0, 420, card->heightForWidth(420) > 0 ? card->heightForWidth(420) : 600);
            sheet.show();
            QVERIFY(card->descriptionLabel()->wordWrap());
            QVERIFY(card->descriptionLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
            QCOMPARE(card->descriptionLabel()->textFormat(), Qt::PlainText);
            QVERIFY(card->minimumSizeHint().width() <= 420);
        }
    }

    void dateInTheUsersStyle()
    {
        const AnalysisResult result = analysis({});
        AIAnalysisSection card(FakeItems::item("a.jpg"), result, true, false, {});
        QCOMPARE(card.dateLabel()->text(),
                 DateFormat::format(result.timestamp, DateFormat::Style::medium, DateFormat::Style::shortStyle));
        QVERIFY(!card.dateLabel()->text().isEmpty());
    }

    void longTagIsElidedNotDropped()
    {
        TagsView tags({QString(500, QChar('t')), "short"});
        QCOMPARE(tags.chips().size(), 2);
        QVERIFY(tags.chips().at(0)->width() <= 360 || tags.chips().at(0)->maximumWidth() <= 360);
        QCOMPARE(tags.chips().at(0)->toolTip(), QString(500, QChar('t')));
    }
};

QTEST_MAIN(TestAIAnalysisSection)
#include "tst_aianalysissection.moc"
