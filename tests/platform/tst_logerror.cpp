/*
 * Checks that logError turns a message and its call site into one record line, "[file:line]
 * function: message", with a category name and a fixed subsystem, and hands it to the sink LogSink
 * holds. init installs a sink that appends each record to m_records under m_mutex, and cleanup
 * empties the sink afterwards, so each test sees only the records it caused.
 */
#include "platform/LogError.h"
#include "platform/LogSink.h"

#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

class LogErrorTest : public QObject
{
    Q_OBJECT
private:
    QList<LogRecord> m_records;
    // Guards m_records, because concurrentCallsAreAllDelivered has the sink called from several
    // pool threads at once.
    QMutex m_mutex;

private Q_SLOTS:
    void init()
    {
        // Records left from the previous test would throw off every size and first() check, so the
        // list is emptied before the sink is set.
        m_records.clear();
        LogSink::setSink([this](const LogRecord &record) {
            QMutexLocker lock(&m_mutex);
            m_records.append(record);
        });
    }
    void cleanup() { LogSink::setSink({}); }

    void formatsTheLine_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        // Only the part after the last slash is kept, so "/src/services/FileSystemService.cpp"
        // becomes "FileSystemService.cpp", and a name with no slash stays whole.
        QTest::newRow("path") << QByteArray("/src/services/FileSystemService.cpp")
                              << QStringLiteral("[FileSystemService.cpp:42] copyFiles: disk full");
        QTest::newRow("no slash") << QByteArray("Plain.cpp") << QStringLiteral("[Plain.cpp:42] copyFiles: disk full");
    }
    void formatsTheLine()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        logError(QStringLiteral("disk full"), LogCategory::FileManager, file.constData(), "copyFiles", 42);
        QCOMPARE(m_records.size(), 1);
        QCOMPARE(m_records.first().line, expected);
        QCOMPARE(m_records.first().category, QStringLiteral("FileManager"));
        QCOMPARE(m_records.first().subsystem, QStringLiteral("com.quorvela.app"));
    }

    void messageWithPlaceholdersIsKeptVerbatim()
    {
        // The %1 in both the message and the file name must come out unchanged, so the line cannot
        // be built by substituting arguments into the message text.
        logError(QStringLiteral("100%1 done %2"), LogCategory::General, "a/b%1.cpp", "f", 7);
        QCOMPARE(m_records.first().line, QStringLiteral("[b%1.cpp:7] f: 100%1 done %2"));
    }

    void macroFillsInTheCallSite()
    {
        // The macro sits on the very next line, so __LINE__ + 1 is the line it must report.
        const int line = __LINE__ + 1;
        QV_LOG_ERROR(QStringLiteral("boom"), LogCategory::UI);
        QCOMPARE(m_records.first().line,
                 QStringLiteral("[tst_logerror.cpp:%1] macroFillsInTheCallSite: boom").arg(line));
    }

    void categoriesHaveTheirOwnNames()
    {
        const QList<std::pair<LogCategory, QString>> table{{LogCategory::General, QStringLiteral("General")},
                                                           {LogCategory::FileManager, QStringLiteral("FileManager")},
                                                           {LogCategory::ExifTool, QStringLiteral("ExifTool")},
                                                           {LogCategory::Ollama, QStringLiteral("Ollama")},
                                                           {LogCategory::UI, QStringLiteral("UI")},
                                                           {LogCategory::Performance, QStringLiteral("Performance")},
                                                           {LogCategory::Network, QStringLiteral("Network")}};
        for (const auto &[category, text] : table) {
            logError(QStringLiteral("same"), category, "x.cpp", "f", 1);
            QCOMPARE(m_records.last().category, text);
            QCOMPARE(m_records.last().subsystem, QStringLiteral("com.quorvela.app"));
        }
    }

    void concurrentCallsAreAllDelivered()
    {
        QList<QFuture<void>> futures;
        for (int t = 0; t < 8; ++t)
            futures.append(QtConcurrent::run([] {
                for (int i = 0; i < 100; ++i)
                    logError(QStringLiteral("m"), LogCategory::Performance, "x.cpp", "f", i);
            }));
        for (auto &future : futures)
            future.waitForFinished();
        // 8 tasks times 100 calls each makes 800, and a record lost between threads would show as
        // a smaller count.
        QCOMPARE(m_records.size(), 800);
    }

    void defaultSinkFallsBackWithoutCrashing()
    {
        LogSink::setSink({});
        // Without a journal socket this goes to stderr; either way it must not throw or crash.
        logError(QStringLiteral("to the system log"), LogCategory::General, "x.cpp", "f", 1);
        LogSink::writeToJournal({QStringLiteral("com.quorvela.app"), QStringLiteral("General"), QStringLiteral("x")});
    }
};

QTEST_GUILESS_MAIN(LogErrorTest)
#include "tst_logerror.moc"
