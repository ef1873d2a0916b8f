#include "platform/OpenWith.h"

#include "platform/LogSink.h"
#include "support/TestFiles.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// Open With through GIO over desktop entries and a MIME type that only this
// test's temporary data folder knows, so installed programs never take part.
class OpenWithTest : public QObject
{
    Q_OBJECT
private:
    QString m_data;
    QString m_record;

    void writeEntry(const QString &id, const QString &name, const QString &exec)
    {
        TestFiles::createFile(m_data + "/applications/" + id,
                              QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %f\n"
                                             "MimeType=application/x-quorvela-test;\n")
                                  .arg(name, exec)
                                  .toUtf8());
    }

private Q_SLOTS:
    void initTestCase()
    {
        LogSink::setSink([](const LogRecord &) {});
        m_data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QVERIFY(m_data.contains("quorvela-test")); // the isolated data folder, never the real one
        TestFiles::createFile(m_data + "/mime/packages/quorvela-test.xml",
                              "<?xml version=\"1.0\"?>\n"
                              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                              "  <mime-type type=\"application/x-quorvela-test\"><glob pattern=\"*.qvtest\"/>"
                              "</mime-type>\n</mime-info>\n");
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
        TestFiles::createFile(m_data + "/applications/mimeinfo.cache",
                              "[MIME Cache]\napplication/x-quorvela-test=zeta.desktop;alpha.desktop;gone.desktop;\n");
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
