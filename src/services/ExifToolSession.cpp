#include "services/ExifToolSession.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace {

// The status exiftool printed after `marker` at the very end of its standard
// error ("<marker>0}\n"), and where the marker starts; absent while the end
// has not arrived.
std::optional<std::pair<int, qsizetype>> statusAtEnd(const QByteArray &err, const QByteArray &marker)
{
    if (!err.endsWith("}\n"))
        return std::nullopt;
    const qsizetype at = err.lastIndexOf(marker);
    if (at < 0)
        return std::nullopt;
    const qsizetype digits = at + marker.size();
    const QByteArray text = err.mid(digits, err.size() - 2 - digits);
    bool ok = false;
    const int status = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return std::make_pair(status, at);
}

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, std::numeric_limits<int>::max()));
}

} // namespace

ExifToolSession::ExifToolSession(QString executable) : m_executable(std::move(executable)) {}

ExifToolSession::~ExifToolSession()
{
    stop();
}

bool ExifToolSession::start(ProcessResult &failure)
{
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(m_executable);
    m_process->setArguments(
        {QStringLiteral("-stay_open"), QStringLiteral("True"), QStringLiteral("-@"), QStringLiteral("-")});
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // The child inherits the environment as it is now (TZ, LANG and the
    // rest, as a run of its own would); a later change ends the session.
    m_environment = QProcessEnvironment::systemEnvironment();
    m_process->start(QIODevice::ReadWrite);
    if (!m_process->waitForStarted(-1)) {
        m_broken = true;
        failure.error = m_process->errorString();
        return false;
    }
    // Output of a file (a tag value) can never forge a marker it cannot know.
    QRandomGenerator *random = QRandomGenerator::system();
    m_token = "qv" + QByteArray::number(random->generate64(), 16) + QByteArray::number(random->generate64(), 16);
    return true;
}

bool ExifToolSession::isUsable()
{
    if (m_broken)
        return false;
    if (!m_process)
        return true;
    // A process that went away since its last command (killed from outside)
    // is only noticed when Qt looks: this looks without waiting.
    if (m_process->waitForFinished(0) || m_process->state() != QProcess::Running)
        return false;
    return QProcessEnvironment::systemEnvironment() == m_environment;
}

ProcessResult ExifToolSession::run(const QStringList &arguments, int timeoutMs)
{
    ProcessResult failure;
    if (m_broken)
        return failure;
    if (!m_process && !start(failure))
        return failure;

    const QByteArray number = QByteArray::number(++m_commands);
    const QByteArray outMarker = '{' + m_token + '-' + number + '}';
    const QByteArray outEnd = outMarker + "\n{ready" + number + "}\n";
    const QByteArray errMarker = '{' + m_token + '-' + number + " status ";
    QByteArray command = "-echo3\n" + outMarker + "\n-echo4\n" + errMarker + "${status}}\n";
    for (const QString &argument : arguments)
        command += argument.toUtf8() + '\n';
    command += "-execute" + number + '\n';

    // Nothing is expected between commands; whatever came is no command's.
    m_process->readAllStandardOutput();
    m_process->readAllStandardError();
    m_process->write(command);

    const QDeadlineTimer deadline(timeoutMs);
    QByteArray out;
    QByteArray err;
    std::optional<std::pair<int, qsizetype>> status;
    for (;;) {
        out += m_process->readAllStandardOutput();
        err += m_process->readAllStandardError();
        const bool outDone = out.endsWith(outEnd);
        if (!status)
            status = statusAtEnd(err, errMarker);
        if (outDone && status)
            break;
        if (m_process->state() != QProcess::Running)
            return lost(std::move(out), std::move(err));
        if (deadline.hasExpired()) {
            m_broken = true;
            return killedAtBound(*m_process, std::move(out), timeoutMs);
        }
        // Both pipes are drained while waiting on either, so a command that
        // prints more than a pipe holds on one while the other waits never
        // stalls exiftool.
        bool waited = false;
        if (m_process->bytesToWrite() > 0) {
            waited = m_process->waitForBytesWritten(remainingMs(deadline));
        } else {
            m_process->setReadChannel(outDone ? QProcess::StandardError : QProcess::StandardOutput);
            waited = m_process->waitForReadyRead(remainingMs(deadline));
        }
        // A channel closed while the process is still about: it is going away.
        if (!waited && m_process->state() == QProcess::Running && !deadline.hasExpired())
            m_process->waitForFinished(remainingMs(deadline));
    }

    ProcessResult result;
    out.chop(outEnd.size());
    err.truncate(status->second);
    result.output = strictUtf8(out);
    result.error = strictUtf8(err);
    result.status = status->first;
    return result;
}

ProcessResult ExifToolSession::lost(QByteArray out, QByteArray err)
{
    // The same answer a run of its own gives for a process that ended early.
    m_broken = true;
    ProcessResult result = endedResult(*m_process, std::move(out), std::move(err));
    // Quit without failing: still no answer to the command.
    if (m_process->exitStatus() == QProcess::NormalExit && result.status == 0) {
        result.status = -1;
        if (!result.error || result.error->isEmpty())
            result.error = QStringLiteral("exiftool quit before finishing the command");
    }
    return result;
}

void ExifToolSession::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        if (!m_broken) {
            m_process->write("-stay_open\nFalse\n");
            m_process->closeWriteChannel();
            if (m_process->waitForFinished(kKillGraceMs))
                return;
        }
        m_process->kill();
        m_process->waitForFinished(kKillGraceMs);
    }
}
