#include "models/LLMModel.h"
#include "services/MarkdownService.h"
#include "services/SideFileDocument.h"
#include "utilities/CodePointOrder.h"

#include <QtTest>

// Names are ordered by code point after canonical composition, in the one
// helper that the model picker and the index file's sections share.
class CodePointOrderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void order_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("ascii") << "a.jpg"
                               << "b.jpg" << -1;
        QTest::newRow("case-sensitive") << "B.jpg"
                                        << "a.jpg" << -1;
        QTest::newRow("prefix first") << "a"
                                      << "a.jpg" << -1;
        QTest::newRow("beyond the BMP after fullwidth")
            << QStringLiteral("\U0001F600.jpg") << QStringLiteral("\uFF21.jpg") << 1;
        QTest::newRow("beyond the BMP after private use")
            << QStringLiteral("\U00020000") << QStringLiteral("\uE000") << 1;
        QTest::newRow("canonically equal") << QStringLiteral("e\u0301.jpg") << QStringLiteral("\u00E9.jpg") << 0;
        QTest::newRow("composed compared as one code point") << QStringLiteral("e\u0301") << QStringLiteral("f") << 1;
    }
    void order()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int result = CodePointOrder::compare(a, b);
        QCOMPARE(result < 0 ? -1 : (result > 0 ? 1 : 0), sign);
        const int reverse = CodePointOrder::compare(b, a);
        QCOMPARE(reverse < 0 ? -1 : (reverse > 0 ? 1 : 0), -sign);
    }

    void modelPickerAndSectionsUseIt()
    {
        auto model = [](const QString &name) {
            LLMModel value;
            value.id = value.name = value.displayName = name;
            value.isVisionCapable = true;
            return value;
        };
        QList<LLMModel> models{model(QStringLiteral("\U0001F600 fast")), model(QStringLiteral("\uFF21 model")),
                               model(QStringLiteral("zeta"))};
        sortModelsVisionFirst(models);
        QCOMPARE(models.at(0).displayName, QStringLiteral("zeta"));
        QCOMPARE(models.at(2).displayName, QStringLiteral("\U0001F600 fast"));

        FolderMetadata folder;
        for (const QString &name :
             {QStringLiteral("\U0001F600.jpg"), QStringLiteral("\uFF21.jpg"), QStringLiteral("b.jpg")})
            folder.imageEntries.insert(QStringLiteral("/f/") + name, ImageEntry{});
        const QString text = MarkdownService::generateMarkdown(folder);
        const qsizetype plain = text.indexOf(QStringLiteral("## b.jpg"));
        const qsizetype fullwidth = text.indexOf(QStringLiteral("## \uFF21.jpg"));
        const qsizetype emoji = text.indexOf(QStringLiteral("## \U0001F600.jpg"));
        QVERIFY(plain >= 0 && fullwidth >= 0 && emoji >= 0);
        QVERIFY(plain < fullwidth);
        QVERIFY(fullwidth < emoji);

        // A section added to an existing side file takes the same place.
        SideFileDocument document = SideFileDocument::parse(QString(), QStringLiteral("/f"));
        for (const QString &name : {QStringLiteral("\U0001F600.jpg"), QStringLiteral("\uFF21.jpg")})
            document.setEntry(QStringLiteral("/f/") + name, ImageEntry{});
        const QString saved = document.render([](const QString &path, const ImageEntry &) {
            return QStringLiteral("## ") + path.section(u'/', -1) + u'\n';
        });
        QVERIFY2(saved.indexOf(QStringLiteral("\uFF21.jpg")) < saved.indexOf(QStringLiteral("\U0001F600.jpg")),
                 qPrintable(saved));
    }
};

QTEST_GUILESS_MAIN(CodePointOrderTest)
#include "tst_codepointorder.moc"
