#pragma once

#include <QWidget>

class AppState;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QTreeView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class RenamePreviewListModel;
class RenameSheetModel;

// The "Mass Rename" sheet: the pattern pane (template or custom pattern with
// variable buttons) beside the live preview list, conflict and error
// banners, Cancel and Apply Rename (Ctrl+Return). A layer of the main window.
class RenameView : public QWidget
{
    Q_OBJECT
public:
    explicit RenameView(AppState &appState, QWidget *parent = nullptr);
    RenameSheetModel &model() { return *m_model; }
    QTreeView *previewList() const { return m_list; }
    QLineEdit *patternField() const { return m_patternField; }
    QPushButton *applyButton() const { return m_apply; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildPatternPane();
    QWidget *buildPreviewPane();
    void rebuildTemplateList();
    void updateState();
    void updatePreviews();

    AppState &m_appState;
    RenameSheetModel *m_model = nullptr;
    RenamePreviewListModel *m_listModel = nullptr;
    bool m_appeared = false;
    QLabel *m_countLine = nullptr;
    QButtonGroup *m_mode = nullptr;
    QStackedWidget *m_modeStack = nullptr;
    QLineEdit *m_patternField = nullptr;
    QVBoxLayout *m_templateList = nullptr;
    QLabel *m_changeCount = nullptr;
    QStackedWidget *m_previewStack = nullptr;
    QTreeView *m_list = nullptr;
    QWidget *m_conflictBanner = nullptr;
    QLabel *m_conflictText = nullptr;
    QWidget *m_errorBanner = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_applying = nullptr;
    QPushButton *m_apply = nullptr;
};
