#pragma once

#include "explorer/PaneFileCommands.h"

class QWidget;

// The questions and alerts of a pane's file commands as dialogs over the
// pane's window: the delete confirmation and the new-folder prompt (modal,
// answered before the command goes on) and the error alert of a failed
// operation (window-modal, not waited for).
namespace FileCommandPrompts {
PaneFileCommands::Prompts forPane(QWidget *pane);
// The error alert alone; also used for the main window's undo warnings.
void showAlert(QWidget *owner, const QString &message, const QString &informativeText = {});
} // namespace FileCommandPrompts
