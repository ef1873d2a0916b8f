/*
 * Registers an observer on the notification hub that opens the rename modal for the current
 * selection.
 */
#include "views/batch/RenameCommand.h"

#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "state/AppState.h"
#include "state/SelectionState.h"
#include "state/UIModalState.h"

void installRenameCommand(AppState &appState)
{
    NotificationHub::instance().observe(NotificationNames::renameSelectedFile, &appState,
                                        [&appState](const QVariant &) {
                                            // With nothing selected the request is dropped and the
                                            // active modal stays as it is.
                                            if (appState.selectionState().currentSelection().isEmpty())
                                                return;
                                            appState.modalState().setActiveModal(UIModalState::ActiveModal::rename);
                                        });
}
