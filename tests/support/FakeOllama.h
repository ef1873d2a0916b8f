#pragma once

#include <QString>

// Writes a stand-in for the `ollama` program: a shell script that answers
// "--version" and runs "serve" the way the real program does (a
// "Listening on <OLLAMA_HOST>" line on standard error, then it waits). It
// records its environment's OLLAMA_HOST and a marker of each start in files
// beside itself.
namespace FakeOllama {

enum class Variant
{
    normal,        // "serve" listens and ends with status 0 on SIGTERM
    diesOnSignal,  // "serve" listens and is ended by SIGTERM itself (status 15)
    quiet,         // "serve" says nothing and waits (ended by SIGTERM)
    crashes,       // "serve" exits with status 1 after a moment
    ignoresTerm,   // "serve" listens and ignores SIGTERM
    versionHangs,  // "--version" never ends
    versionBinary, // "--version" prints bytes that are not UTF-8
    versionPlain,  // "--version" prints only "0.6.0"
    versionEmpty,  // "--version" prints nothing
};

// Writes the script to `path` (made executable) and returns the path.
QString write(const QString &path, Variant variant = Variant::normal);

// What the last "serve" saw in OLLAMA_HOST; empty before any start.
QString recordedHost(const QString &scriptPath);
// How many times "serve" was started.
int startCount(const QString &scriptPath);

} // namespace FakeOllama
