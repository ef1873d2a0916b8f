#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QProcess;

// What one run of a child program gave.
struct ProcessResult
{
    std::optional<QString> output; // stdout as UTF-8; absent when invalid or the program did not start
    std::optional<QString> error;  // stderr as UTF-8, or why the program did not start or finish
    int status = -1;               // exit status; -1 when it did not start, crashed or timed out
};

// One exiftool run is bounded: a hung run (a stalled network mount, a file
// that sends exiftool into a loop) must not block its service for ever.
// Five minutes is far beyond any real write, even of a large TIFF.
inline constexpr int kExifToolRunTimeoutMs = 5 * 60 * 1000;

// Runs `executable` with `arguments` (an argument vector, never a shell),
// inheriting the environment and working folder, writing `input` to its
// standard input (then closed), draining stdout and stderr while it runs, and
// waits for it to exit, at most timeoutMs (then the child is killed). Blocks
// the calling thread; never call it on the UI thread.
ProcessResult runProcess(const QString &executable, const QStringList &arguments, int timeoutMs = kExifToolRunTimeoutMs,
                         const QByteArray &input = {});

// `bytes` as UTF-8, or absent when they are not valid UTF-8.
std::optional<QString> strictUtf8(const QByteArray &bytes);
// What a run stopped at its time bound gives: the child is killed (waited
// for a bounded time) and its output so far kept, after `outputSoFar`.
ProcessResult killedAtBound(QProcess &process, QByteArray outputSoFar, int timeoutMs);
// What a child that has ended gives, after what it printed before: its output
// and errors as text, then the crash's text or its exit status.
ProcessResult endedResult(QProcess &process, QByteArray outputSoFar, QByteArray errorSoFar);
// How long a killed run may take to go away before we stop waiting for it.
inline constexpr int kKillGraceMs = 5000;
