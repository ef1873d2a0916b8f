#include "services/ExifToolProcess.h"

#include <QProcess>
#include <QStringDecoder>

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

namespace {
QString timedOutText(int timeoutMs)
{
    return QStringLiteral("did not finish within %1 seconds and was stopped").arg(timeoutMs / 1000);
}
} // namespace

ProcessResult killedAtBound(QProcess &process, QByteArray outputSoFar, int timeoutMs)
{
    process.kill();
    // Bounded: a child stuck in the kernel (a dead network mount) may not
    // die at once, and the run has already failed.
    process.waitForFinished(kKillGraceMs);
    ProcessResult result;
    result.output = strictUtf8(outputSoFar + process.readAllStandardOutput());
    result.error = timedOutText(timeoutMs);
    return result;
}

ProcessResult endedResult(QProcess &process, QByteArray outputSoFar, QByteArray errorSoFar)
{
    ProcessResult result;
    result.output = strictUtf8(outputSoFar + process.readAllStandardOutput());
    result.error = strictUtf8(errorSoFar + process.readAllStandardError());
    if (process.exitStatus() == QProcess::CrashExit) {
        if (!result.error || result.error->isEmpty())
            result.error = process.errorString();
        return result;
    }
    result.status = process.exitCode();
    return result;
}

ProcessResult runProcess(const QString &executable, const QStringList &arguments, int timeoutMs,
                         const QByteArray &input)
{
    ProcessResult result;
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(input.isEmpty() ? QIODevice::ReadOnly : QIODevice::ReadWrite);
    if (!process.waitForStarted(-1)) {
        result.error = process.errorString();
        return result;
    }
    if (!input.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    // waitForFinished keeps writing the input and reading both pipes into
    // QProcess's buffers, so neither a long input nor a child that prints
    // more than a pipe holds stalls it.
    if (!process.waitForFinished(timeoutMs))
        return killedAtBound(process, {}, timeoutMs);
    return endedResult(process, {}, {});
}
