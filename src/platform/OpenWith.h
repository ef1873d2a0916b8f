#pragma once

#include <QList>
#include <QString>

// The desktop's applications for a file, through GIO: the entries registered
// for the file's content type, and launching one of them with the file. No
// shell is involved anywhere: the file reaches the program as one argument,
// whatever characters its name holds.
namespace OpenWith {
struct Application
{
    QString id;   // the desktop entry's id, e.g. "org.gnome.eog.desktop"
    QString name; // the entry's Name, as shown
    bool operator==(const Application &) const = default;
};

// The applications for the file's content type, their names in code point
// order (CodePointOrder: case-sensitive, canonically equal names together);
// empty when the file cannot be read or nothing is registered.
QList<Application> applicationsFor(const QString &path);
// Launches the registered application `id` with the file; false on failure.
bool launch(const QString &id, const QString &path);
// "Other...": a chosen ".desktop" entry is launched through GIO, a chosen
// executable is started with the file's path as its one argument; anything
// else does nothing. False when nothing was started.
bool launchChosen(const QString &chosen, const QString &path);
} // namespace OpenWith
