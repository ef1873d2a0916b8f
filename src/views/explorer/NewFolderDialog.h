#pragma once

#include <QDialog>

class QLineEdit;

// The prompt for a new folder's name: "New Folder", "Enter a name for the new
// folder:", a field holding "untitled folder", and "Create" or "Cancel".
class NewFolderDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int fieldWidth = 260;
    static constexpr int fieldHeight = 24;

    explicit NewFolderDialog(QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QString name() const;

private:
    QLineEdit *m_name = nullptr;
};
