#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;

// General tab: the default view mode and file filter, hidden files and the
// delete confirmation. The values are stored only; the panes keep their own
// rules.
class GeneralPreferencesView : public QWidget
{
    Q_OBJECT
public:
    explicit GeneralPreferencesView(QWidget *parent = nullptr);

    QComboBox *viewModePicker() const { return m_viewMode; }
    QComboBox *fileFilterPicker() const { return m_fileFilter; }
    QCheckBox *showHiddenFilesToggle() const { return m_showHidden; }
    QCheckBox *confirmDeleteToggle() const { return m_confirmDelete; }

private:
    QComboBox *m_viewMode = nullptr;
    QComboBox *m_fileFilter = nullptr;
    QCheckBox *m_showHidden = nullptr;
    QCheckBox *m_confirmDelete = nullptr;
};
