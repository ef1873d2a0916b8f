#pragma once

class AppState;

// Edit > Rename (F2) and the palette post "renameSelectedFile": open the
// rename sheet for the active pane's selection, as the toolbar's Rename
// does; nothing happens while the selection is empty. Installed once per
// application state (again is harmless: the sheet opens once).
void installRenameCommand(AppState &appState);
