#pragma once

#include <QWidget>

class QLabel;
class TemplateService;

// The Templates tab of the preferences window: how many templates are
// stored (all, renaming, folder structure), following the list as it
// changes, and a reset to the built-in templates after a confirmation.
class TemplatePreferencesView : public QWidget
{
    Q_OBJECT
public:
    explicit TemplatePreferencesView(TemplateService &templates, QWidget *parent = nullptr);

    // Replaces the templates with the built-in set and stores them.
    void resetTemplates();
    // The three counts as shown.
    QStringList counts() const;

private:
    void refresh();
    void askToReset();

    TemplateService &m_templates;
    QLabel *m_saved = nullptr;
    QLabel *m_renaming = nullptr;
    QLabel *m_folder = nullptr;
};
