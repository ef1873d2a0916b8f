/*
 * Checks the wrapping row layout two ways. First, the static arrange function is given child
 * sizes, an available width and a spacing of 8, and must return each child's offset and the total
 * size. Then a live FlowLayout on a widget must report the same heights and place its labels the
 * same way once shown.
 */
#include "views/layout/FlowLayout.h"

#include <QLabel>
#include <QTest>
#include <QWidget>

// QFETCH and addColumn need these list types registered as metatypes.
Q_DECLARE_METATYPE(QList<QSize>)
Q_DECLARE_METATYPE(QList<QPoint>)

// The wrapping row layout of the chip lists.
class FlowLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arrangement_data()
    {
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QPoint>>("offsets");
        QTest::addColumn<QSize>("size");
        const QSize chip(40, 20);
        QTest::newRow("no children") << QList<QSize>{} << 100 << QList<QPoint>{} << QSize(100, 0);
        // Three chips take 40 + 8 + 40 + 8 + 40 = 136, so at width 136 all three fit in one row.
        QTest::newRow("exact fit stays in one row")
            << QList<QSize>{chip, chip, chip} << 136 << QList<QPoint>{{0, 0}, {48, 0}, {96, 0}} << QSize(136, 20);
        QTest::newRow("one short wraps the third")
            << QList<QSize>{chip, chip, chip} << 135 << QList<QPoint>{{0, 0}, {48, 0}, {0, 28}} << QSize(135, 48);
        QTest::newRow("no width: one column")
            << QList<QSize>{chip, chip} << 0 << QList<QPoint>{{0, 0}, {0, 28}} << QSize(0, 48);
        // The reported width stays 100 even though the child is 300 wide; the second row starts at
        // 10 + 8 = 18.
        QTest::newRow("wide first child overhangs")
            << QList<QSize>{QSize(300, 10), chip} << 100 << QList<QPoint>{{0, 0}, {0, 18}} << QSize(100, 38);
        // A row is as tall as its tallest child, so the third row starts at 30 + 8 = 38 and ends
        // at 38 + 5 = 43.
        QTest::newRow("rows of different heights") << QList<QSize>{QSize(40, 10), QSize(40, 30), QSize(40, 5)} << 90
                                                   << QList<QPoint>{{0, 0}, {48, 0}, {0, 38}} << QSize(90, 43);
    }

    void arrangement()
    {
        QFETCH(QList<QSize>, sizes);
        QFETCH(int, width);
        QFETCH(QList<QPoint>, offsets);
        QFETCH(QSize, size);
        const FlowLayout::Arrangement arrangement = FlowLayout::arrange(sizes, width, 8);
        QCOMPARE(arrangement.offsets, offsets);
        QCOMPARE(arrangement.size, size);
    }

    void widgetsWrapInALiveLayout()
    {
        QWidget host;
        auto *layout = new FlowLayout(8, &host);
        QList<QLabel *> labels;
        for (int i = 0; i < 3; ++i) {
            auto *label = new QLabel;
            label->setFixedSize(40, 20);
            layout->addWidget(label);
            labels.append(label);
        }
        QCOMPARE(layout->heightForWidth(136), 20);
        QCOMPARE(layout->heightForWidth(135), 48);
        host.resize(135, 100);
        host.show();
        // The check retries because the positions settle through event processing after the window
        // is shown.
        QTRY_COMPARE(labels.at(2)->pos(), QPoint(0, 28));
    }
};

QTEST_MAIN(FlowLayoutTest)
#include "tst_flowlayout.moc"
