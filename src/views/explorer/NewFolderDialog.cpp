/*
 * Builds the new-folder prompt: a headline, an instruction, a fixed-size name field and a
 * Cancel/Create row, where accept() or reject() closes it and name() reads the field afterwards.
 */
#include "views/explorer/NewFolderDialog.h"

#include "views/style/Labels.h"

#include "explorer/PaneFileCommands.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewFolderDialog::NewFolderDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("New Folder"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addWidget(
        Style::label(QStringLiteral("New Folder"), Style::TextRole::headline, Style::ColorRole::primary, this));
    layout->addWidget(Style::label(QStringLiteral("Enter a name for the new folder:"), Style::TextRole::body,
                                   Style::ColorRole::primary, this));
    // Prefilled with the default folder name and fully selected, so typing replaces it while
    // pressing Enter alone keeps it.
    m_name = new QLineEdit(PaneFileCommands::defaultFolderName(), this);
    m_name->setFixedSize(fieldWidth, fieldHeight);
    m_name->selectAll();
    layout->addWidget(m_name);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *create = new QPushButton(QStringLiteral("Create"), this);
    // Create is the default button and Cancel is kept from becoming one on focus, so Enter in the
    // field always accepts.
    cancel->setAutoDefault(false);
    create->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(create);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(create, &QPushButton::clicked, this, &QDialog::accept);
}

QString NewFolderDialog::name() const
{
    // Returned exactly as typed; nothing here trims or checks it, so an empty or clashing name is
    // left to the caller.
    return m_name->text();
}
