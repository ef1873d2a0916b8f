#pragma once

#include <QSettings>

// The user defaults store: one QSettings file for organisation and
// application "Quorvela" under $XDG_CONFIG_HOME. Used from the UI thread only.
// JSON values are stored as their JSON bytes.
namespace UserDefaults {
QSettings &store();
}
