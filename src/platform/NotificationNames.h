#pragma once

#include <QString>

// Every notification the menus, the palette, services and panes exchange
// through NotificationHub. The string equals the name, so a notification
// posted by one floor is observed by another without either typing it out.
namespace NotificationNames {
inline const QString createNewFolder = QStringLiteral("createNewFolder");
inline const QString deleteSelectedFiles = QStringLiteral("deleteSelectedFiles");
inline const QString copySelectedFiles = QStringLiteral("copySelectedFiles");
inline const QString cutSelectedFiles = QStringLiteral("cutSelectedFiles");
inline const QString pasteFiles = QStringLiteral("pasteFiles");
inline const QString selectAllFiles = QStringLiteral("selectAllFiles");
inline const QString renameSelectedFile = QStringLiteral("renameSelectedFile");
inline const QString toggleViewMode = QStringLiteral("toggleViewMode");
// Object: none, or `dropUnlistedFromSelection` when the work before the
// reload may have taken selected files out of the folders on screen (an undo
// or a redo): each pane then also drops from its selection what its new
// listing no longer holds.
inline const QString refreshFileExplorers = QStringLiteral("refreshFileExplorers");
inline const QString dropUnlistedFromSelection = QStringLiteral("dropUnlistedFromSelection");
inline const QString analyzeSelectedImages = QStringLiteral("analyzeSelectedImages");
// Object: the file item whose information is to be shown.
inline const QString showFileInfo = QStringLiteral("showFileInfo");
inline const QString getInfo = QStringLiteral("getInfo");
inline const QString toggleQuickLookPreview = QStringLiteral("toggleQuickLookPreview");
inline const QString zoomIn = QStringLiteral("zoomIn");
inline const QString zoomOut = QStringLiteral("zoomOut");
inline const QString zoomReset = QStringLiteral("zoomReset");
} // namespace NotificationNames
