#include "views/ai/AIAnalysisSection.h"

#include "support/FakeItems.h"
#include "views/ai/TagChip.h"
#include "views/ai/TagsView.h"
#include "views/style/ColorStyle.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace {
AnalysisResult analysis()
{
    return AnalysisResult{QStringLiteral("A red boat on a lake."),
                          {QStringLiteral("boat"), QStringLiteral("lake")},
                          QStringLiteral("llava:7b"),
                          QDateTime(QDate(2026, 3, 4), QTime(15, 30), Qt::UTC)};
}

// The first row of `widget`'s picture holding anything darker than its background.
int firstInkRow(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    const int background = qGray(image.pixel(image.width() - 1, image.height() - 1));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(qGray(image.pixel(x, y)) - background) > 60)
                return y;
    return -1;
}
} // namespace

// The AI card's looks: chips, the weight of its two buttons, and where the
// description stands in its box.
class TestAICardLooks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chipsAndButtons()
    {
        AIAnalysisSection card(FakeItems::item("a.jpg"), analysis(), true, false, {});
        card.show();
        const QList<TagChip *> chips = card.tagsView()->chips();
        QCOMPARE(chips.size(), 2);
        QVERIFY(chips.first()->styleSheet().contains(QStringLiteral("border-radius: 12px")));

        // "Re-analyze" is a small button: smaller text and lower than a regular one.
        QPushButton regular(QStringLiteral("Re-analyze"));
        QPushButton *again = card.analyzeButton();
        QCOMPARE(again->text(), QStringLiteral("Re-analyze"));
        QVERIFY(again->font().pointSizeF() < regular.font().pointSizeF());
        QVERIFY(again->sizeHint().height() <= regular.sizeHint().height());

        // "Analyze with AI" is prominent: accent-filled, without taking plain Return.
        AIAnalysisSection invitation(FakeItems::item("a.jpg"), std::nullopt, true, false, {});
        invitation.show();
        QPushButton *analyze = invitation.analyzeButton();
        QCOMPARE(analyze->text(), QStringLiteral("Analyze with AI"));
        QCOMPARE(analyze->palette().color(QPalette::Active, QPalette::Button), Style::color(Style::ColorRole::accent));
        QVERIFY(!analyze->isDefault() && !analyze->autoDefault());
    }

    void descriptionStartsAtTopOfItsBox()
    {
        AIAnalysisSection card(FakeItems::item("a.jpg"), analysis(), true, false, {});
        card.resize(420, card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // However much height the card is given, the text stays at the top of
        // its label rather than floating in the middle of an empty box.
        QLabel *description = card.descriptionLabel();
        description->resize(description->width(), 240);
        const int top = firstInkRow(description);
        QVERIFY(top >= 0);
        QVERIFY2(top < description->fontMetrics().height(), qPrintable(QString::number(top)));
    }

    // In a scrolling column, as on the information sheet, the description is
    // as tall as its wrapped lines: the box does not grow an empty space
    // below (or around) a few lines of text.
    void descriptionBoxFitsItsText()
    {
        QWidget window;
        auto *scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        const QString text =
            QStringLiteral("A small wooden boat rests on a calm lake under a pale sky, with pine trees along the far "
                           "shore and mist over the water. ")
                .repeated(3);
        auto *card = new AIAnalysisSection(
            FakeItems::item("a.jpg"),
            AnalysisResult{text, {QStringLiteral("boat")}, QStringLiteral("llava:7b"), QDateTime::currentDateTime()},
            true, false, {}, content);
        column->addWidget(card);
        column->addStretch(1);
        scroll->setWidget(content);
        (new QVBoxLayout(&window))->addWidget(scroll);
        window.resize(600, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLabel *description = card->descriptionLabel();
        QTRY_VERIFY(description->width() > 300);
        const int needed = description->heightForWidth(description->width());
        QVERIFY(needed > 0);
        QTRY_VERIFY2(description->height() <= needed + description->fontMetrics().height(),
                     qPrintable(QStringLiteral("%1 for %2").arg(description->height()).arg(needed)));
    }
};

QTEST_MAIN(TestAICardLooks)
#include "tst_aicardlooks.moc"
