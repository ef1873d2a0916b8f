#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>

// Installs the pinned Linux release of the local model server for this user,
// without root: downloads the archive for this CPU and the publisher's
// checksum file over HTTPS into a private temporary folder, checks the
// archive's SHA-256 against it, unpacks it with libarchive (refusing absolute
// paths, ".." and links that leave the tree) into a staging folder beside
// $XDG_DATA_HOME/Quorvela/ollama and renames it into place, so a failure at
// any step leaves the previous install as it was and runs nothing. Finally it
// links "~/.local/bin/ollama" to the program when that name is free or already
// one of our links. Failures are OllamaError::installationFailed.
namespace OllamaInstaller {

// Where the program lands: $XDG_DATA_HOME/Quorvela/ollama.
QString installRoot();
QString installedProgram();
QString userLinkPath();

// Progress 0, 0.5, 0.7, 0.9 and 1.0, on the UI thread (unless `context` is gone).
QFuture<void> install(QObject *context, std::function<void(double)> progress);

// Unpacks `archivePath` into the empty folder `destination`; throws
// OllamaError::installationFailed on any refused or broken entry.
void extractArchive(const QString &archivePath, const QString &destination);

// The hex SHA-256 that the checksum file lists for `fileName`; empty when none.
QString checksumFor(const QByteArray &checksumFile, const QString &fileName);

} // namespace OllamaInstaller
