#pragma once

#include "services/ExifToolService.h"
#include "support/FakeExifToolScript.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>

// A stand-in for exiftool that records each command's arguments (NUL-
// separated, one file per command) and answers with the canned stdout, stderr
// and status found beside it, run as a process of its own or kept running
// ("-stay_open True -@ -", answering each command as exiftool does: -echo3
// text, "{readyN}", -echo4 text with "${status}").
class FakeExifTool
{
public:
    explicit FakeExifTool(const QString &folder) : m_dir(folder)
    {
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        m_program = TestFiles::createFile(m_dir + "/exiftool", fakeExifToolScript);
        QFile::setPermissions(m_program, QFile::permissions(m_program) | QFile::ExeOwner);
    }

    void answer(const QByteArray &stdoutText, int status = 0, const QByteArray &stderrText = {}) const
    {
        TestFiles::createFile(m_dir + "/stdout", stdoutText);
        TestFiles::createFile(m_dir + "/status", QByteArray::number(status));
        QFile::remove(m_dir + "/stderr");
        if (!stderrText.isEmpty())
            TestFiles::createFile(m_dir + "/stderr", stderrText);
    }
    int runs() const { return TestFiles::readAll(m_dir + "/count").trimmed().toInt(); }
    QStringList arguments(int run) const
    {
        QByteArray bytes = TestFiles::readAll(m_dir + QStringLiteral("/argv-%1").arg(run));
        QStringList result;
        for (const QByteArray &part : bytes.split('\0'))
            result.append(QString::fromUtf8(part));
        if (!result.isEmpty())
            result.removeLast();
        return result;
    }
    ExifToolSearch search() const { return ExifToolSearch{{m_program}, {}}; }

private:
    QString m_dir;
    QString m_program;
};
