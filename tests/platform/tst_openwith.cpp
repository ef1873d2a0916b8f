#include "platform/OpenWith.h"

#include "platform/LogSink.h"
#include "support/TestFiles.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Sets of application names, each registered for a file type of its own
// (listed here in plain UTF-16 order), and the order Open With lists them in.
struct NameOrderCase
{
    const char *row;
    QStringList registered;
    QStringList listed;
};

const QList<NameOrderCase> &nameOrderCases()
{
    static const QList<NameOrderCase> cases{
        // UTF-16 puts a character beyond the Basic Multilingual Plane (a
        // surrogate pair) before U+E000-U+FFFF; by code point it comes after.
        {"beyond the BMP after fullwidth",
         {QStringLiteral("\U0001F600 Viewer"), QStringLiteral("\uFF21 Viewer")},
         {QStringLiteral("\uFF21 Viewer"), QStringLiteral("\U0001F600 Viewer")}},
        {"beyond the BMP after private use",
         {QStringLiteral("\U00020000 Editor"), QStringLiteral("\uE000 Editor")},
         {QStringLiteral("\uE000 Editor"), QStringLiteral("\U00020000 Editor")}},
        // A decomposed e + acute accent sorts as the one composed code point,
        // after f, not as a plain e before it.
        {"decomposed sorts as composed",
         {QStringLiteral("e\u0301cran"), QStringLiteral("fax")},
         {QStringLiteral("fax"), QStringLiteral("e\u0301cran")}},
    };
    return cases;
}

QString orderType(int index)
{
    return QStringLiteral("application/x-quorvela-order%1").arg(index);
}

QString orderSuffix(int index)
{
    return QStringLiteral("qvorder%1").arg(index);
}

} // namespace

// Open With through GIO over desktop entries and MIME types that only this
// test's temporary data folder knows, so installed programs never take part.
class OpenWithTest : public QObject
{
    Q_OBJECT
private:
    QString m_data;
    QString m_record;

    void writeEntry(const QString &id, const QString &name, const QString &exec,
                    const QString &type = QStringLiteral("application/x-quorvela-test"))
    {
        TestFiles::createFile(m_data + "/applications/" + id,
                              QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %f\n"
                                             "MimeType=%3;\n")
                                  .arg(name, exec, type)
                                  .toUtf8());
    }

private Q_SLOTS:
    void initTestCase()
    {
        LogSink::setSink([](const LogRecord &) {});
        m_data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QVERIFY(m_data.contains("quorvela-test")); // the isolated data folder, never the real one
        QString types = QStringLiteral(
            "  <mime-type type=\"application/x-quorvela-test\"><glob pattern=\"*.qvtest\"/></mime-type>\n");
        for (int i = 0; i < nameOrderCases().size(); ++i)
            types += QStringLiteral("  <mime-type type=\"%1\"><glob pattern=\"*.%2\"/></mime-type>\n")
                         .arg(orderType(i), orderSuffix(i));
        TestFiles::createFile(m_data + "/mime/packages/quorvela-test.xml",
                              ("<?xml version=\"1.0\"?>\n"
                               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n" +
                               types + "</mime-info>\n")
                                  .toUtf8());
        QCOMPARE(QProcess::execute("update-mime-database", {m_data + "/mime"}), 0);
        m_record = m_data + "/launched.txt";
        const QString script =
            TestFiles::createFile(m_data + "/bin/record",
                                  QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '%1'\n")
                                      .arg(m_record)
                                      .toUtf8());
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        writeEntry("zeta.desktop", "Zeta Viewer", script);
        writeEntry("alpha.desktop", "alpha editor", script);
        writeEntry("gone.desktop", "Gone", m_data + "/bin/missing-program");
        QString cache =
            QStringLiteral("[MIME Cache]\napplication/x-quorvela-test=zeta.desktop;alpha.desktop;gone.desktop;\n");
        for (int i = 0; i < nameOrderCases().size(); ++i) {
            cache += orderType(i) + u'=';
            const QStringList &names = nameOrderCases().at(i).registered;
            for (int j = 0; j < names.size(); ++j) {
                const QString id = QStringLiteral("order%1-%2.desktop").arg(i).arg(j);
                writeEntry(id, names.at(j), script, orderType(i));
                cache += id + u';';
            }
            cache += u'\n';
        }
        TestFiles::createFile(m_data + "/applications/mimeinfo.cache", cache.toUtf8());
    }

    void applicationsAreListedByName()
    {
        const QString file = TestFiles::createFile(m_data + "/files/a.qvtest", "x");
        const QList<OpenWith::Application> apps = OpenWith::applicationsFor(file);
        QStringList names;
        for (const OpenWith::Application &app : apps)
            names.append(app.name);
        // An entry whose program is gone is not offered. Plain, case-sensitive
        // order: capitals come before small letters.
        QCOMPARE(names, (QStringList{"Zeta Viewer", "alpha editor"}));
        QVERIFY(OpenWith::applicationsFor(m_data + "/files/missing.qvtest").isEmpty());
    }

    // The names are ordered by code point after composition, where plain
    // UTF-16 comparison would order them otherwise.
    void namesFollowCodePointOrder_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < nameOrderCases().size(); ++i)
            QTest::newRow(nameOrderCases().at(i).row) << i;
    }
    void namesFollowCodePointOrder()
    {
        QFETCH(int, index);
        const QString file = TestFiles::createFile(m_data + "/files/order." + orderSuffix(index), "x");
        QStringList names;
        for (const OpenWith::Application &app : OpenWith::applicationsFor(file))
            names.append(app.name);
        QCOMPARE(names, nameOrderCases().at(index).listed);
    }

    void theFileReachesTheProgramAsOneArgument()
    {
        const QString file = TestFiles::createFile(m_data + "/files/-a \"quoted\" $(touch pwned) 'x'.qvtest", "x");
        QFile::remove(m_record);
        QVERIFY(OpenWith::launch("zeta.desktop", file));
        QTRY_VERIFY(QFile::exists(m_record));
        QTRY_COMPARE(QString::fromUtf8(TestFiles::readAll(m_record)), file + "\n");
        QVERIFY(!QFile::exists(QDir::currentPath() + "/pwned"));
        // A chosen executable gets the path as its one argument too.
        QFile::remove(m_record);
        QVERIFY(OpenWith::launchChosen(m_data + "/bin/record", file));
        QTRY_COMPARE(QString::fromUtf8(TestFiles::readAll(m_record)), file + "\n");
        // Neither a desktop entry nor a program: nothing starts.
        QVERIFY(!OpenWith::launchChosen(m_data + "/files/a.qvtest", file));
        QVERIFY(!OpenWith::launch("unknown.desktop", file));
    }

    void aProgramThatIsGoneFailsQuietly()
    {
        const QString file = TestFiles::createFile(m_data + "/files/b.qvtest", "x");
        QVERIFY(!OpenWith::launch("gone.desktop", file));
    }
};

QTEST_GUILESS_MAIN(OpenWithTest)
#include "tst_openwith.moc"
