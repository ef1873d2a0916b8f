/*
 * Builds the text of a /bin/sh script that branches on its first argument. "--version" runs the
 * variant's version part; "serve" first records OLLAMA_HOST and one start line in files beside the
 * script, then runs the variant's serve part. recordedHost and startCount read those files back
 * from the script's folder.
 */
#include "FakeOllama.h"

#include <QFile>
#include <QFileInfo>

namespace FakeOllama {

namespace {
QByteArray serveBody(Variant variant)
{
    switch (variant) {
    case Variant::normal:
        // Sleeping in the background and waiting on it lets the TERM trap run at once; with a
        // foreground sleep the shell would hold the signal until that sleep ends.
        return "trap 'exit 0' TERM\n"
               "echo \"time=now level=INFO msg=\\\"Listening on $OLLAMA_HOST (version 0.5.7)\\\"\" >&2\n"
               "while :; do sleep 1 & wait $!; done\n";
    case Variant::diesOnSignal:
        // exec replaces the shell with sleep, so SIGTERM ends the process with no trap to run.
        return "echo \"Listening on $OLLAMA_HOST\" >&2\n"
               "exec sleep 1000\n";
    case Variant::quiet:
        return "exec sleep 1000\n";
    case Variant::crashes:
        return "echo 'Error: listen tcp: bind: address already in use' >&2\n"
               "sleep 0.3\n"
               "exit 1\n";
    case Variant::ignoresTerm:
        return "trap '' TERM\n"
               "echo \"Listening on $OLLAMA_HOST\" >&2\n"
               "while :; do sleep 1; done\n";
    default:
        return "trap 'exit 0' TERM\n"
               "echo \"Listening on $OLLAMA_HOST\" >&2\n"
               "while :; do sleep 1 & wait $!; done\n";
    }
}

QByteArray versionBody(Variant variant)
{
    switch (variant) {
    case Variant::versionHangs:
        return "exec sleep 1000\n";
    case Variant::versionBinary:
        return "printf 'ollama version is \\377\\376\\n'\n";
    case Variant::versionPlain:
        return "echo 0.6.0\n";
    case Variant::versionEmpty:
        return "exit 0\n";
    default:
        return "echo 'ollama version is 0.5.7'\n";
    }
}
} // namespace

QString write(const QString &path, Variant variant)
{
    QFile file(path);
    // Returns an empty string when the file cannot be opened for writing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // The tests narrow the application's search path; the script's own tools
    // come from the system folders.
    QByteArray script = "#!/bin/sh\n"
                        "PATH=/usr/bin:/bin; export PATH\n"
                        "here=$(dirname \"$0\")\n"
                        "case \"$1\" in\n"
                        "--version)\n";
    script += versionBody(variant);
    // printf %s writes no newline, so recordedHost returns the value exactly; each start appends
    // one line, which startCount counts.
    script += ";;\n"
              "serve)\n"
              "printf %s \"$OLLAMA_HOST\" > \"$here/.fake-ollama-host\"\n"
              "echo started >> \"$here/.fake-ollama-starts\"\n";
    script += serveBody(variant);
    script += ";;\n"
              "esac\n";
    file.write(script);
    file.close();
    // Only the owner may read, write and run the script.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QString recordedHost(const QString &scriptPath)
{
    QFile file(QFileInfo(scriptPath).path() + QStringLiteral("/.fake-ollama-host"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int startCount(const QString &scriptPath)
{
    QFile file(QFileInfo(scriptPath).path() + QStringLiteral("/.fake-ollama-starts"));
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

} // namespace FakeOllama
