#pragma once

#include "models/Template.h"
#include "views/templates/TemplateDetailView.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppState;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class TemplateDetailView;

// The Template Manager layer: the stored templates on the left (create,
// duplicate, delete, reset), the selected template's detail on the right,
// and the editor and variables guide as sheets over it. It holds no template
// data of its own: every change goes to the template store, which saves it.
// Close and Escape clear the active modal, which removes the layer.
class TemplateManagerView : public QWidget
{
    Q_OBJECT
public:
    explicit TemplateManagerView(AppState &appState, QWidget *parent = nullptr);

    std::optional<Template> selectedTemplate() const { return m_selected; }
    void selectTemplate(const Template &value);
    void editTemplate(const Template &value);
    void createNewTemplate();
    void duplicateTemplate(const Template &value);
    void deleteTemplate(const Template &value);
    void deleteSelectedTemplate();
    void resetToDefaults();
    void handleSave(const Template &saved, bool isNew);
    void toggleVariableGuide();
    void closeManager();

    QString countLine() const;
    QListWidget *list() const { return m_list; }
    QPushButton *deleteButton() const { return m_delete; }
    TemplateDetailView *detailView() const { return m_detail; }
    QWidget *openSheet() const { return m_sheet; }

private:
    void rebuildList();
    void showDetail();

    AppState &m_appState;
    std::optional<Template> m_selected;
    QLabel *m_count = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_delete = nullptr;
    QStackedWidget *m_right = nullptr;
    QPointer<TemplateDetailView> m_detail;
    QPointer<QWidget> m_sheet;
    bool m_rebuilding = false;
};
