/*
 * Builds the dialogs a pane's file commands use to ask and warn. forPane fills a Prompts value
 * with three callbacks: a blocking delete confirmation, a blocking new-folder-name dialog, and an
 * error alert. Each opens over the pane's window. showAlert is the shared error box; it returns at
 * once without waiting for the user.
 */
#include "views/explorer/FileCommandPrompts.h"

#include "views/explorer/NewFolderDialog.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace FileCommandPrompts {

void showAlert(QWidget *owner, const QString &message, const QString &informativeText)
{
    // Parenting to the top-level window makes the window-modal box cover the whole window rather
    // than the pane widget. With no owner the box has no parent.
    auto *box = new QMessageBox(owner ? owner->window() : nullptr);
    // The box is on the heap and open() returns at once, so delete-on-close is what frees it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("fileAlert"));
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(message);
    box->setInformativeText(informativeText);
    box->setStandardButtons(QMessageBox::Ok);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

PaneFileCommands::Prompts forPane(QWidget *pane)
{
    // A guarded pointer, so a callback run after the pane is gone opens its dialog without a
    // parent instead of using a dangling widget.
    QPointer<QWidget> owner(pane);
    PaneFileCommands::Prompts prompts;
    prompts.confirmDelete = [owner](int count) {
        QMessageBox box(owner ? owner->window() : nullptr);
        box.setIcon(QMessageBox::Warning);
        box.setTextFormat(Qt::PlainText);
        box.setText(QStringLiteral("Delete %1 item(s)?").arg(count));
        box.setInformativeText(QStringLiteral("Items will be moved to Trash."));
        QPushButton *remove = box.addButton(QStringLiteral("Delete"), QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(remove);
        box.setEscapeButton(cancel);
        box.exec();
        // Only the Delete button confirms. Cancel, Escape or closing the box all read as false.
        return box.clickedButton() == remove;
    };
    prompts.askNewFolderName = [owner]() -> std::optional<QString> {
        NewFolderDialog dialog(owner ? owner->window() : nullptr);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.name();
    };
    prompts.showError = [owner](const QString &message) { showAlert(owner, message); };
    return prompts;
}

} // namespace FileCommandPrompts
