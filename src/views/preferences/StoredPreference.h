#pragma once

#include <QString>
#include <QStringList>

// The six preferences the Settings window edits, each read from the user
// defaults store with its default when the key is absent or holds a value of
// the wrong kind (a store edited from outside); nothing is written by reading.
// Every write goes to the store at once.
namespace StoredPreference {
inline const QString defaultViewModeKey = QStringLiteral("defaultViewMode");
inline const QString defaultFileTypeFilterKey = QStringLiteral("defaultFileTypeFilter");
inline const QString showHiddenFilesKey = QStringLiteral("showHiddenFiles");
inline const QString confirmDeleteKey = QStringLiteral("confirmDelete");
inline const QString thumbnailSizeKey = QStringLiteral("thumbnailSize");
inline const QString defaultDragOperationKey = QStringLiteral("defaultDragOperation");

// A text preference limited to `allowed` values.
QString text(const QString &key, const QStringList &allowed, const QString &fallback);
bool boolean(const QString &key, bool fallback);
// A finite number, else the fallback.
double number(const QString &key, double fallback);
void write(const QString &key, const QVariant &value);
} // namespace StoredPreference
